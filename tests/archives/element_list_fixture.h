#pragma once
// Small archives for tests: fields laid out one after another, elements built from field values,
// and optionally written to disk (structure and record file) through the engine's own writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"

namespace testing_support {

struct FieldSpec {
    FieldSpec(std::string n, int len = 10, int numeric = 0, int format = 0, std::string f = {})
        : name(std::move(n)), length(len), numok(numeric), arrnm(format), formula(std::move(f)) {}
    std::string name;
    int length = 10;
    int numok = 0;  // 0 text, 1 numeric
    int arrnm = 0;  // format code or case rule
    std::string formula;
};

inline void DefineFields(archives::RecArchivio& archive, const std::vector<FieldSpec>& fields) {
    int start = 1;
    archive.Arita = int(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        archives::INF_CAMPI& f = archive.DatiCampi[i + 1];
        f.NomeCampo = fields[i].name;
        f.InizioCampo = start;
        f.LunghCampo = fields[i].length;
        f.NUMOK = fields[i].numok;
        f.ARRNM = fields[i].arrnm;
        f.LFORM = fields[i].formula;
        f.CampoAttivoOk_0Ana1Ric_Def = {true, true};
        f.CampoAttivoOk_0Ana1Ric_Att = {true, true};
        start += fields[i].length;
    }
    archive.TP_ARC = archives::GetRecordSizeClass(start - 1);
    archives::SetDefaultPredefinedFieldNames(archive);
    archives::RebuildPredefinedFieldMap(archive);
}

// A record text from the field values (each padded or cut to its field).
inline std::string MakeRecord(const archives::RecArchivio& archive, const std::vector<std::string>& values) {
    std::string text;
    for (int n = 1; n <= archive.Arita; ++n) {
        std::string v = n <= int(values.size()) ? values[n - 1] : std::string();
        v.resize(size_t(archive.DatiCampi[n].LunghCampo), ' ');
        text += v;
    }
    return text;
}

// Appends an element to the in-memory list (record number = position, code as given).
inline archives::PuntElem AddElement(archives::RecArchivio& archive, int code, const std::string& text) {
    auto* e = new archives::ELEM;
    e->CodiceInt = code;
    e->STR_ELEM.s = text;
    archives::PuntElem last = archives::FindLastElement(archive.PE);
    e->NUM_REC = last ? last->NUM_REC + 1 : 0;
    if (last) {
        last->Psucc = e;
        e->Pprec = last;
    } else {
        archive.PE = e;
    }
    ++archive.NUM_EL_ARCH;
    archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, code);
    return e;
}

// Writes the structure and a record file holding the records (codes 1, 2, ...), then loads it.
inline void WriteAndLoadArchive(archives::RecArchivio& archive, const std::vector<std::string>& records) {
    ASSERT_TRUE(core::EnsureFolder(core::BuildPath(core::ArchivesFolder, "")));
    ASSERT_TRUE(archives::SaveArchiveStructure(archive.NOME_ARCH7, archive.Arita, archive.TP_ARC, archive.NUMARCH,
                                               archive.DatiCampi));
    ASSERT_TRUE(archives::CreateArchiveRecordFile(archive, archive.NOME_ARCH7, archive.TP_ARC, false));
    for (const std::string& r : records) {
        int code = 1;
        ASSERT_GE(archives::AppendArchiveRecord(archive, r, code, true), 0);
    }
    ASSERT_TRUE(archives::CloseArchiveRecordFile(archive));
    ASSERT_TRUE(archives::LoadArchive(archive, archive.NOME_ARCH7, false, true));
}

// The values of field n of every element in list order, trimmed.
inline std::vector<std::string> FieldColumn(const archives::RecArchivio& archive, int n) {
    std::vector<std::string> out;
    const archives::INF_CAMPI& f = archive.DatiCampi[n];
    for (archives::PuntElem e = archive.PE; e; e = e->Psucc) {
        std::string v = e->STR_ELEM.s.substr(size_t(f.InizioCampo - 1), size_t(f.LunghCampo));
        while (!v.empty() && v.back() == ' ') v.pop_back();
        size_t s = v.find_first_not_of(' ');
        out.push_back(s == std::string::npos ? std::string() : v.substr(s));
    }
    return out;
}

}  // namespace testing_support
