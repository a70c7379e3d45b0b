#pragma once
// A data folder as a business has it: the four standard archives with elements and safety copies,
// invoices with their mirror set, settings, last values and company data, e-invoice year folders with
// XML, signed and life-cycle files, document PDFs, a letter template and a letter, print models, a logo
// and photos; and the files of it that a backup covers, to compare one data folder with another file by
// file. Today is the 15th of March 2018 (admin_fixture.h).
#include <QDir>

#include <map>
#include <string>

#include "admin/file_copy.h"
#include "admin/restore.h"
#include "admin_fixture.h"
#include "archives/archive_load.h"
#include "archives/initial_archives.h"
#include "archives/record_file.h"
#include "core/last_values.h"
#include "core/system_settings.h"

namespace admin_test {

class DataFolderTest : public AdminTest {
protected:
    // With `full` false one file or two of each kind: the clients and suppliers archives of one field,
    // an e-invoice, a PDF and the settings (the tests that run a restore once per step).
    void MakeDataFolder(bool full) {
        if (full) {
            ASSERT_TRUE(archives::CreateStandardArchiveSet(".Archivi/", ""));
            for (const char* name : {"CLIENTI", "FORNITOR", "ARTICOLI", "CONTATTI"}) AddElements(name, 12);
            for (int n = 1; n <= 3; ++n) SaveDataInvoice(n, "Cliente " + std::to_string(n));
            for (int year : {2016, 2017, 2018}) {
                const std::string folder = "Dati/Archivi/Xml/Anno_" + std::to_string(year) + "/";
                const std::string file = "IT01234567890_" + std::to_string(year) + "1";
                WriteFile(folder + file + ".xml", "<FatturaElettronica anno=\"" + std::to_string(year) + "\"/>");
                WriteFile(folder + file + ".xml.p7m", std::string("firmato\0\x01\x02", 10));
                WriteFile(folder + file + ".cdx", "$cFe#1\r\nfase 3\r\n");
            }
            WriteFile("Dati/Archivi/Xml/NumDocPA.Arc", "registro");
            WriteFile("Dati/Archivi/DocPdf/Fattura 1.pdf", "%PDF-1.4 fattura 1");
            WriteFile("Dati/Archivi/DocPdf/Fattura 2.pdf", "%PDF-1.4 fattura 2");
            WriteFile("Dati/Archivi/Clienti.mlc", "{\\rtf1 Gentile [Ragione Sociale]}");
            WriteFile("Dati/Archivi/Lettera a Rossi.rtf", "{\\rtf1 Gentile Rossi}");
            WriteFile("Dati/Archivi/Fattura Def.Pdp", "modello di stampa");
            WriteFile("Dati/Archivi/Logo1.bmp", std::string("BM\0\0logo", 8));
            WriteFile("Dati/Archivi/Dati/d1/F000000001.jpg", "foto");
            WriteFile("Dati/Sys/ARTICOLI_m.Dat", "opzioni articoli\r\n");
        } else {
            WriteClientsStructure();
            WriteFile("Dati/Archivi/CLIENTI.A1R", OneFieldRecords({"Rossi", "Bianchi"}));
            WriteFile("Dati/Archivi/FORNITOR.A1K", ReadFile("Dati/Archivi/CLIENTI.A1K"));
            WriteFile("Dati/Archivi/FORNITOR.A1R", OneFieldRecords({"Verdi"}));
            WriteFile("Dati/Archivi/Xml/Anno_2018/IT01234567890_00001.xml", "<FatturaElettronica/>");
            WriteFile("Dati/Archivi/DocPdf/Fattura 1.pdf", "%PDF-1.4 fattura 1");
        }
        WriteCompanyData("Rossi Srl");
        WriteFile("Dati/Sys/CLIENTI_m.Dat", "opzioni clienti\r\n");
        core::TimedBackupHour = 18;
        core::WorkstationUserName = "BANCO";
        ASSERT_TRUE(core::SaveSystemSettings());
        core::LastVersionSeen = "01/03/2018";
        ASSERT_TRUE(core::SaveLastValues());
    }

    // The company data file with its letterhead's first line, written as the program writes it.
    static void WriteCompanyData(const std::string& firstLine) {
        core::CompanyHeaderLines[1] = firstLine;
        core::SellerVatNumber = "01234567890";
        ASSERT_TRUE(core::SaveCompanyDataFile());
    }

    // Every file under "Dati/" that a backup covers, by its path there, with its bytes: the archive
    // folder's top level through the copy filter, its photos, the e-invoice folder with this year's
    // and last year's folders, the document PDFs, and the settings, last values, archive options,
    // company data and the installation's mark.
    std::map<std::string, std::string> CoveredData() const {
        std::map<std::string, std::string> covered = Tree("Dati");
        std::erase_if(covered, [](const auto& file) { return !IsCovered(file.first); });
        return covered;
    }
    static bool IsCovered(const std::string& path) {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (admin::IsBackupSkippedExtension(name) || name.find("salvataggio-in-corso") != std::string::npos)
            return false;
        if (folder.empty())
            return QString::fromStdString(name).compare("BRndkey.dat", Qt::CaseInsensitive) == 0 ||
                   name == "D_Install.txt";
        if (folder == "Sys")
            return name == "tbSys.dat" || name == "tbultima.dat" || QString::fromStdString(name).endsWith("_m.Dat");
        if (folder == "Archivi/Dati/d1") return name.rfind("F", 0) == 0;
        return folder == "Archivi" || folder == "Archivi/Xml" || folder == "Archivi/Xml/Anno_2017" ||
               folder == "Archivi/Xml/Anno_2018" || folder == "Archivi/DocPdf";
    }

    // "Dati" made again as `before` held it after a restore ran (only the files that changed are written:
    // a removed tree would cost a disk wait per file), and the copies of the data from before it removed.
    void PutDataFolderBack(const std::map<std::string, std::string>& before) {
        const std::map<std::string, std::string> now = Tree("Dati");
        for (const auto& [path, bytes] : before)
            if (!now.count(path) || now.at(path) != bytes) WriteFile("Dati/" + path, bytes);
        for (const auto& [path, bytes] : now) {
            if (!before.count(path)) {
                ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + "Dati/" + path)));
            }
        }
        const QDir others(QString::fromStdString(core::OtherFolder));
        for (const QString& aside : others.entryList({"Prima del ripristino *"}))
            RemoveFolder("Altri/" + aside.toStdString());
    }

    // A whole folder of the base folder removed, as a lost disk leaves it.
    void RemoveFolder(const std::string& relative) {
        ASSERT_TRUE(QDir(QString::fromStdString(Base() + relative)).removeRecursively());
    }

    // A restore of everything, with the system data, from a folder.
    static admin::RestoreRequest EverythingFrom(const std::string& folder) {
        admin::RestoreRequest r;
        r.source = folder;
        r.systemFolder = folder;
        r.options.all = true;
        r.systemData = true;
        return r;
    }

    // Records of an archive of one 20-character field (admin_fixture.h), codes from 1.
    static std::string OneFieldRecords(const std::vector<std::string>& texts) {
        std::string records;
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string one;
            archives::EncodeArchiveRecord(0, static_cast<int>(i + 1), archives::RecordStatusLive, texts[i], one);
            records += one;
        }
        return records;
    }

private:
    // Elements added one by one, then the archive rewritten once (which keeps a safety copy).
    static void AddElements(const std::string& name, int count) {
        archives::RecArchivio archive;
        archive.TipoArc7 = name == "CLIENTI"    ? archives::AClienti7
                           : name == "FORNITOR" ? archives::AFornitori7
                           : name == "ARTICOLI" ? archives::AArticoli78
                                                : archives::APersonale78;
        ASSERT_TRUE(archives::LoadArchive(archive, name, false, true));
        for (int i = 1; i <= count; ++i) {
            int code = 0;
            const std::string text = name + " " + std::to_string(i);
            ASSERT_GE(archives::AppendNewArchiveRecord(archive, text, code), 0);
        }
        ASSERT_TRUE(archives::LoadArchive(archive, name, false, true));
        ASSERT_TRUE(archives::SaveArchive(archive));
    }
    void SaveDataInvoice(int number, const std::string& name) {
        using namespace documents;
        StartNewDocument(number, number);
        CurrentDocumentHeader.REC.DestFattNom1 = name;
        Rec_DettFatt2v line;
        line.DSCR = "Riga della fattura " + std::to_string(number);
        line.QTA1 = 1;
        AppendNewDocumentLine(line);
        ASSERT_TRUE(SaveDocument(true));
    }
};

}  // namespace admin_test
