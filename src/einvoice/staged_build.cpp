#include "einvoice/staged_build.h"
#include "einvoice/staged_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/command_failure.h"
#include "core/sha256.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_digest.h"
#include "documents/document_store.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "einvoice/built_einvoice.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/file_owner.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/set_aside.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/liveness.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

constexpr const char* kStagingRootName = "creazione-in-corso~";
constexpr const char* kHoldName = "in-uso~";
constexpr const char* kNoteName = "nota.txt";
// What a note is for: a build made during an edit not saved yet, noted before the document's save, its
// promotion under way (decided), a build on its way to "Scartati" that is never promoted. Only the two of a
// save are finished by a start, and only when the archive holds the document the note's fingerprint names.
constexpr const char* kEditing = "modifica";
constexpr const char* kSaving = "salvataggio";
constexpr const char* kSaved = "salvato";
constexpr const char* kSettingAside = "scarto";
constexpr const char* kNotSavedSuffix = "_non_salvato";
// The sendings a document's file may be numbered with (the window's "Invio").
constexpr int kMaxSending = 30;

std::string StagingRoot() { return core::JoinSubfolder(core::EInvoiceFolder, kStagingRootName); }

bool SameName(const std::string& a, const std::string& b) { return core::TrimUpper(a) == core::TrimUpper(b); }

bool IsXmlName(const std::string& name) { return core::UpperText(core::GetFileExtension(name)) == "XML"; }

// What a document's file states of it: its printed number and date (and the tag its HTML copies are named
// with, which the number makes).
struct Stated {
    int32_t printed = 0;
    std::string text;
    std::string alphanumeric;
    uint16_t day = 0, month = 0, year = 0;
    bool SameDate(const Stated& o) const { return day == o.day && month == o.month && year == o.year; }
    bool Same(const Stated& o) const { return printed == o.printed && text == o.text && SameDate(o); }
    std::string Date() const { return core::FormatDateDMY(day, month, year); }
    std::string Tag() const { return BuildDocumentTagOf(alphanumeric, year); }
};

Stated StatedNow() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    return {h.NUM_FATT, documents::GetDocumentNumberText(), h.ALFN_FATT2, h.DGG, h.DMM, h.DAA};
}

Stated StatedWhenOpened() {
    const documents::OpenedDocument& o = documents::SessionOpenedDocument;
    return {o.printedNumber, o.numberText, o.alphanumericNumber, o.day, o.month, o.year};
}

std::string NumberAndDate(const Stated& stated, bool withDate) {
    return "il numero " + stated.text + (withDate ? " del " + stated.Date() : "");
}

// Everything a promotion needs, in memory for a session and in its note for a finish after a stop.
struct Plan {
    // The document, as the archive is to hold it: its identity and the fingerprint of what is saved
    // (documents::CurrentDocumentDigest), taken when a note is written for it.
    int type = 0, year = 0, series = 0, number = 0;
    std::string digest;
    bool built = false;
    StagedOutcome outcome = StagedOutcome::Failed;
    std::string name;        // the last build's file name (no folder)
    std::string stagedName;  // the staged file in the staging folder (a complete build)
    std::string htmlName;    // its HTML copy there, when one was written
    std::string stagedDigest;  // the staged file's SHA-256: the build itself, wherever a stop left it
    std::string tag;
    Stated stated;  // what the staged file states
    bool openedSaved = false;
    Stated opened;  // the document as the session opened it
    // Promoted by the editor's save: a build that failed means the document was changed and has no valid
    // e-invoice now (a build of the print window that failed leaves the saved document's as it is).
    bool editorSave = false;
    // Decided at the promotion's first step from the record as it stood, and kept in the note.
    bool decided = false;
    // Decided before the document's save: the lines of the note written then (never read from a note). The
    // promotion's first step decides again and writes the note only when its lines differ.
    std::vector<std::string> notedBeforeSave;
    std::string previousFile;    // the record's file then
    bool previousFixed = false;  // signed or sent then
    // The staged file last set aside and the name it took in "Scartati", noted before the move.
    std::string asideFrom, asideTo;
};

// The session of the editor (or of the print window's build): its staging folder and its last build.
struct Session {
    std::string folder;
    std::unique_ptr<platform::LivenessHold> hold;
    bool noted = false;  // a note was written before the save
    Plan plan;
    std::string keptSignedOrSent;
    SendingStanding keptStanding;  // where that file's sending stands
};
Session g_session;

// ---- The note

std::string NoteLine(const std::string& key, const std::string& value) { return key + "=" + value; }

std::vector<std::string> NoteLines(const Plan& p, const std::string& state) {
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    const auto stated = [](const std::string& key, const Stated& s) {
        return std::vector<std::string>{NoteLine(key + "numero", std::to_string(s.printed)),
                                        NoteLine(key + "testo", s.text), NoteLine(key + "alfa", s.alphanumeric),
                                        NoteLine(key + "data", std::to_string(s.day) + "/" + std::to_string(s.month) +
                                                                   "/" + std::to_string(s.year))};
    };
    std::vector<std::string> lines = {
        NoteLine("stato", state),
        NoteLine("tipo", std::to_string(p.type)),
        NoteLine("anno", std::to_string(p.year)),
        NoteLine("serie", std::to_string(p.series)),
        NoteLine("documento", std::to_string(p.number)),
        NoteLine("impronta", p.digest),
        NoteLine("creato", flag(p.built)),
        NoteLine("esito", std::to_string(static_cast<int>(p.outcome))),
        NoteLine("nome", p.name),
        NoteLine("file", p.stagedName),
        NoteLine("html", p.htmlName),
        NoteLine("improntafile", p.stagedDigest),
        NoteLine("etichetta", p.tag),
        NoteLine("aperto", flag(p.openedSaved)),
        NoteLine("editor", flag(p.editorSave)),
        NoteLine("deciso", flag(p.decided)),
        NoteLine("precedente", p.previousFile),
        NoteLine("precedentefisso", flag(p.previousFixed)),
        NoteLine("scartoda", p.asideFrom),
        NoteLine("scartoin", p.asideTo),
    };
    for (const auto& part : {stated("file", p.stated), stated("aperto", p.opened)})
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

struct Note {
    std::string state;
    Plan plan;
    // A save's note, whole: the start finishes it when the archive holds the document it names.
    bool ForSave() const {
        return (state == kSaving || state == kSaved) && plan.number > 0 && !plan.digest.empty();
    }
};

bool ReadNote(const std::string& folder, Note& note) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(core::BuildPath(folder, kNoteName), lines)) return false;
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        const size_t at = line.find('=');
        if (at != std::string::npos) values[line.substr(0, at)] = line.substr(at + 1);
    }
    const auto number = [&values](const std::string& key) { return std::atoi(values[key].c_str()); };
    const auto stated = [&](const std::string& key) {
        Stated s;
        s.printed = number(key + "numero");
        s.text = values[key + "testo"];
        s.alphanumeric = values[key + "alfa"];
        int d = 0, m = 0, y = 0;
        if (std::sscanf(values[key + "data"].c_str(), "%d/%d/%d", &d, &m, &y) == 3) {
            s.day = uint16_t(d);
            s.month = uint16_t(m);
            s.year = uint16_t(y);
        }
        return s;
    };
    note.state = values["stato"];
    Plan& p = note.plan;
    p.type = number("tipo");
    p.year = number("anno");
    p.series = number("serie");
    p.number = number("documento");
    p.digest = values["impronta"];
    p.built = values["creato"] == "1";
    p.outcome = static_cast<StagedOutcome>(std::clamp(number("esito"), 0, 2));
    p.name = values["nome"];
    p.stagedName = values["file"];
    p.htmlName = values["html"];
    p.stagedDigest = values["improntafile"];
    p.tag = values["etichetta"];
    p.openedSaved = values["aperto"] == "1";
    p.editorSave = values["editor"] == "1";
    p.decided = values["deciso"] == "1";
    p.previousFile = values["precedente"];
    p.previousFixed = values["precedentefisso"] == "1";
    p.asideFrom = values["scartoda"];
    p.asideTo = values["scartoin"];
    p.stated = stated("file");
    p.opened = stated("aperto");
    // A note written whole says what it is for.
    return !note.state.empty();
}

// The current document becomes the one the plan's notes name, with the fingerprint of what it says now.
void TakeCurrentDocument(Plan& p) {
    p.type = documents::CurrentDocumentType;
    p.year = documents::CurrentDocumentYear;
    p.series = documents::GetCurrentSeries();
    p.number = documents::CurrentDocumentNumber;
    p.digest = documents::CurrentDocumentDigest();
}

// The same, with the document as the editing session opened it (saved then or not): what a start tells of the
// session's build it sets aside.
void TakeEditedDocument(Plan& p) {
    TakeCurrentDocument(p);
    p.openedSaved = documents::SessionOpenedDocument.saved;
    p.opened = StatedWhenOpened();
}

// The note on the disk (the staging folder synced) before what it guards goes on.
platform::FileResult WriteNote(const std::string& folder, const Plan& p, const std::string& state) {
    std::string text;
    for (const std::string& line : NoteLines(p, state)) text += line + "\r\n";
    return platform::SaveWholeFile(core::BuildPath(folder, kNoteName), text);
}

// The staged file `stagedName` of `folder` set aside into "Scartati" with `suffix`. The name it takes there is
// noted first (the note written in `state` with it), so that a stop after the move still tells where it went:
// a file no longer in the folder whose noted name stands in "Scartati" answers that name. `to` is left empty
// when there was nothing to move.
platform::FileResult SetStagedFileAside(const std::string& folder, Plan& p, const std::string& state,
                                        const std::string& stagedName, const std::string& suffix, std::string& to) {
    to.clear();
    if (folder.empty() || stagedName.empty()) return {};
    const std::string from = core::BuildPath(folder, stagedName);
    if (!platform::FileExists(from)) {
        const std::string noted = p.asideTo.empty() ? std::string() : core::BuildPath(RefusedEInvoiceFolder(), p.asideTo);
        if (SameName(p.asideFrom, stagedName) && !noted.empty() && platform::FileExists(noted)) to = noted;
        return {};
    }
    if (platform::FileResult made = EnsureRefusedFolder(); !made) return made;
    // A name taken meanwhile (another workstation setting a file of that name aside) is noted again.
    for (int attempt = 0;; ++attempt) {
        const std::string target = FreeRefusedName(from, suffix);
        if (target.empty() || attempt == 16)
            return platform::FileResult::Failure(platform::FileStep::Rename, from, EEXIST);
        p.asideFrom = stagedName;
        p.asideTo = core::GetFileNameOfPath(target);
        if (platform::FileResult written = WriteNote(folder, p, state); !written) return written;
        platform::FileResult moved = MoveIntoRefusedFolderAs(from, target);
        if (moved) to = target;
        if (moved || moved.Error() != EEXIST) return moved;
    }
}

// ---- Files of a document's e-invoice

// The file the document had before its session: its record's, else the one its register entry names when
// the e-invoice folder holds it.
std::string FileOfDocument(const Plan& p, const Stated& opened) {
    if (!p.previousFile.empty()) return IsXmlName(p.previousFile) ? p.previousFile : std::string();
    // Its names have followed it to the number it is saved with.
    std::string registered;
    for (const int32_t number : {opened.printed, documents::CurrentDocumentHeader.REC.NUM_FATT})
        if (const std::vector<std::string> names = staged_files::NamesHeldUnder(number);
            registered.empty() && !names.empty())
            registered = names.front();
    if (registered.empty()) return {};
    const std::string name = registered + ".xml";
    return core::FileExistsAt(core::BuildPath(core::EInvoiceFolder, name)) ? name : std::string();
}

// What a promotion decides at its first step, from the record `record` as it stands and the staged file as the
// disk holds it: the file the record named (and whether it was signed or sent), the document's fingerprint,
// and the build itself, wherever a stop leaves it (the file in the e-invoice folder is carried on only when it
// is this one).
Plan Decide(const Plan& p, const std::string& folder, const LifecycleRecord& record) {
    Plan decided = p;
    decided.previousFile = record.CheckBox_Fs1 ? record.Ed_Fs1_File : std::string();
    decided.previousFixed = record.CheckBox_Fs1 && (record.CheckBox_Fs2 || record.CheckBox_Fs3);
    decided.decided = true;
    decided.notedBeforeSave.clear();
    TakeCurrentDocument(decided);
    platform::FileResult unread;
    const std::string stagedNow =
        folder.empty() || p.stagedName.empty() ? std::string() : core::BuildPath(folder, p.stagedName);
    if (stagedNow.empty() || !core::FileSha256Hex(stagedNow, decided.stagedDigest, unread))
        decided.stagedDigest.clear();
    return decided;
}

// The outcome of a promotion for the save's message.
struct Promoted {
    bool ok = true;         // everything written (a failure was reported)
    bool notValid = false;  // the document has no e-invoice made valid by the session
};

bool Failed(const platform::FileResult& result, const std::string& what, Promoted& out) {
    if (result) return false;
    core::ReportFileFailure(result, what);
    out.ok = false;
    return true;
}

// The staged build takes its place for the current document, as saved: see the file's opening comment.
// `folder` holds the staged files and the note (empty: no staging folder).
Promoted Promote(Plan& p, const std::string& folder) {
    Promoted out;
    if (!PrepareConservationYearFolder()) {
        out.ok = false;
        return out;
    }
    const Stated now = StatedNow();
    const bool invoice = documents::CurrentDocumentType == 1;
    const std::string recordPath = LoadCurrentLifecycleRecord();
    if (!p.decided || !p.notedBeforeSave.empty()) {
        const Plan decided = Decide(p, folder, CurrentLifecycle);
        // Nothing changes before the note that lets a stop be finished is on the disk: the one written before
        // the save already is, when what it decided is what the record and the build say now.
        const bool noted = !p.notedBeforeSave.empty() && p.notedBeforeSave == NoteLines(decided, kSaving);
        if (!noted && !folder.empty() &&
            Failed(WriteNote(folder, decided, kSaved), "Fattura elettronica non registrata", out))
            return out;
        p = decided;
    }
    const std::vector<std::string> tags = {now.Tag(), p.opened.Tag(), p.tag};
    std::vector<std::string> moved;
    const std::string staged =
        folder.empty() || p.stagedName.empty() ? std::string() : core::BuildPath(folder, p.stagedName);
    const std::string target = p.name.empty() ? std::string() : core::BuildPath(core::EInvoiceFolder, p.name);
    bool valid = p.built && p.outcome == StagedOutcome::Complete;
    // A stop after the staged file went into the e-invoice folder: the file there is carried on only when it is
    // the build itself; one that is not (the build lost) leaves the document with no valid e-invoice.
    bool lost = false;
    const bool setAside = SameName(p.asideFrom, p.stagedName) && !p.asideTo.empty();
    if (valid && !setAside && !p.stagedDigest.empty() && (staged.empty() || !platform::FileExists(staged))) {
        std::string hex;
        platform::FileResult unread;
        lost = target.empty() || !core::FileSha256Hex(target, hex, unread) || !SameName(hex, p.stagedDigest);
        valid = !lost;
    }
    const bool withDate = !p.stated.SameDate(now);
    if (valid && !p.stated.Same(now)) {
        // Built with another number or date than the document was saved with: the file would tell the
        // exchange system what the document does not say.
        valid = false;
        out.notValid = true;
        std::string to;
        if (Failed(SetStagedFileAside(folder, p, kSaved, p.stagedName, "_numero_cambiato", to),
                   "Fattura elettronica non spostata", out))
            return out;
        if (!to.empty()) moved.push_back(to);
    }
    const NameStanding standing = valid ? StandingOfEInvoiceName(p.name, OwnRecords()) : NameStanding{};
    if (valid && standing.owner == NameOwner::AnotherDocument) {
        // Another document's name (one with the same printed number, say): its file and copies are never
        // replaced, whoever builds.
        valid = false;
        out.notValid = true;
        std::string to;
        if (Failed(MoveIntoRefusedFolder(staged, "_non_salvato", to), "Fattura elettronica non spostata", out))
            return out;
        core::ShowWarning("La fattura elettronica " + p.name + " \xE8 " + AnotherOwnerText(standing) +
                          ": il file creato per questo documento non la sostituisce" +
                          (to.empty() ? std::string() : " ed \xE8 in " + to) +
                          ". Crearla di nuovo dal documento salvato (pagina \"Fattura PA\"): avr\xE0 un nome suo.");
    }
    if (valid && ((SameName(p.previousFile, p.name) && p.previousFixed) || standing.signedOrSent)) {
        // Signed or sent meanwhile (another workstation): that file is never replaced.
        valid = false;
        out.notValid = true;
        std::string to;
        if (Failed(SetStagedFileAside(folder, p, kSaved, p.stagedName, kNotSavedSuffix, to),
                   "Fattura elettronica non spostata", out))
            return out;
        core::ShowWarning("La fattura elettronica " + p.name +
                          " \xE8 stata firmata o trasmessa mentre il documento era in modifica: il file creato non la "
                          "sostituisce. Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").");
    }
    // The names the document held under the printed number it had go with it first (only sales invoices hold
    // names in the register, which knows no type): its own name is then its own under the number it is saved with.
    if (invoice && p.openedSaved) staged_files::FollowNames(p.opened.printed, now.printed);
    if (valid && invoice &&
        !documents::RegisterXmlFileName(core::FileBaseName(p.name), documents::CurrentDocumentYear, now.printed,
                                        documents::GetCurrentSeries(), CurrentNameHolder().document)) {
        // Taken meanwhile by another document (told by the register): no file is sent under a second holder.
        valid = false;
        out.notValid = true;
        std::string to;
        if (Failed(SetStagedFileAside(folder, p, kSaved, p.stagedName, kNotSavedSuffix, to),
                   "Fattura elettronica non spostata", out))
            return out;
        out.ok = false;
        return out;
    }
    if (valid) {
        // The file the record named, superseded under another name and never signed nor sent, leaves with
        // its copies; a signed or sent one stays as it is.
        if (!p.previousFile.empty() && !SameName(p.previousFile, p.name) && !p.previousFixed &&
            IsXmlName(p.previousFile) &&
            Failed(staged_files::SetFileAside(p.previousFile, "_precedente", tags, moved),
                   "Fattura elettronica precedente non spostata", out))
            return out;
        // The file and its HTML copy into their place, then the copies that follow them (the year folder's,
        // which the record names, then the exchange folder's) and the record, each folder synced once.
        const std::string html = core::MakeXmlViewHtmlPath(target, p.tag);
        std::vector<std::pair<std::string, std::string>> moves;
        if (!staged.empty() && platform::FileExists(staged)) moves.emplace_back(staged, target);
        if (!p.htmlName.empty() && platform::FileExists(core::BuildPath(folder, p.htmlName)))
            moves.emplace_back(core::BuildPath(folder, p.htmlName), html);
        if (Failed(staged_files::MoveIntoPlace(moves), "Fattura elettronica non salvata", out)) return out;
        const bool withHtml = core::FileExistsAt(html);
        std::vector<std::pair<std::string, std::string>> copies;
        const std::string yearCopy = core::BuildPath(ConservationYearFolder, p.name);
        copies.emplace_back(target, yearCopy);
        if (withHtml) copies.emplace_back(html, core::MakeXmlViewHtmlPath(yearCopy, p.tag));
        if (core::UseExchangeFolderForCopies) {
            const std::string exchange = core::BuildPath(core::ExchangeFolder, p.name);
            copies.emplace_back(target, exchange);
            if (withHtml) copies.emplace_back(html, core::MakeXmlViewHtmlPath(exchange, p.tag));
        }
        LoadLifecycleRecord(recordPath);
        LifecycleRecord& r = CurrentLifecycle;
        const bool replacesFixed =
            r.CheckBox_Fs1 && !SameName(r.Ed_Fs1_File, p.name) && (r.CheckBox_Fs2 || r.CheckBox_Fs3);
        if (replacesFixed) {
            // What the record says of the signed or sent file is kept whole beside it, never written over.
            const std::string kept = KeptRecordPath(recordPath, r.Ed_Fs1_File);
            if (!core::FileExistsAt(kept) &&
                Failed(platform::CopyWholeFile(platform::FindPathCaseInsensitive(recordPath), kept,
                                               staged_files::KeepExisting()),
                       "Nel salvataggio dei dati di archiviazione del documento", out))
                return out;
            ClearLifecycleRecord(r);
        }
        r.CheckBox_Fs1 = true;
        FillEmissionFromDocument();
        r.Ed_Fs1_File = p.name;
        std::string recordText;
        for (const std::string& line : LifecycleRecordLines(r)) recordText += line + "\r\n";
        bool recordFailed = false;
        const platform::FileResult written = staged_files::WriteCopiesAndRecord(
            copies, core::IsBlank(recordPath) ? std::string() : recordPath, recordText, recordFailed);
        if (Failed(written,
                   recordFailed ? std::string("Nel salvataggio dei dati di archiviazione del documento")
                                : "Nella copia del file " + target,
                   out))
            return out;
    } else if (p.built && (p.outcome == StagedOutcome::Refused || p.editorSave || lost)) {
        // The checks refused the document as it now is, or the editor saved it after a build that failed: the
        // file saved before no longer stands for it (told for a failed build; a refused one says so itself).
        out.notValid = true;
        const std::string previous = FileOfDocument(p, p.opened);
        if (!previous.empty() && !p.previousFixed) {
            if (Failed(staged_files::SetFileAside(previous, "_precedente", tags, moved),
                       "Fattura elettronica precedente non spostata", out) ||
                Failed(staged_files::WithdrawEmission(recordPath, previous),
                       "Nel salvataggio dei dati di archiviazione del documento", out))
                return out;
            if (p.outcome == StagedOutcome::Failed || lost)
                core::ShowInfo("La fattura elettronica " + previous +
                               ", creata prima delle modifiche, non vale per il documento salvato e non \xE8 da "
                               "inviare.\n" +
                               MovedFilesText(moved) +
                               "Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").");
        }
    } else {
        out.notValid = p.built;
        if (p.openedSaved && invoice && !p.opened.Same(now)) {
            // Saved with another number or date than the file made before states.
            const std::string previous = FileOfDocument(p, p.opened);
            const bool withOpenedDate = !p.opened.SameDate(now);
            if (!previous.empty() && (p.previousFixed || staged_files::SignedOrSent(previous))) {
                core::ShowWarning("La fattura elettronica " + previous + " \xE8 gi\xE0 stata " +
                                  (CurrentLifecycle.CheckBox_Fs3 ? "trasmessa al Sistema di Interscambio" : "firmata") +
                                  " con " + NumberAndDate(p.opened, true) + ": il documento, salvato con " +
                                  NumberAndDate(now, true) + ", non corrisponde pi\xF9 ad essa.");
            } else if (!previous.empty()) {
                std::vector<std::string> aside;
                if (Failed(staged_files::SetFileAside(previous, "_numero_cambiato", tags, aside),
                           "Fattura elettronica non spostata", out) ||
                    Failed(staged_files::WithdrawEmission(recordPath, previous),
                           "Nel salvataggio dei dati di archiviazione del documento", out))
                    return out;
                out.notValid = true;
                core::ShowInfo("Il documento \xE8 stato salvato con " + NumberAndDate(now, withOpenedDate) +
                               ": la fattura elettronica creata con " + NumberAndDate(p.opened, withOpenedDate) +
                               " non vale per esso e non \xE8 da inviare.\n" + MovedFilesText(aside) +
                               "Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").");
            }
        }
    }
    if (p.built && p.outcome == StagedOutcome::Complete && !valid && !moved.empty() && !p.stated.Same(now))
        core::ShowInfo("Il documento \xE8 stato salvato con " + NumberAndDate(now, withDate) +
                       ": la fattura elettronica creata con " + NumberAndDate(p.stated, withDate) +
                       " non vale per esso e non \xE8 da inviare.\n" + MovedFilesText(moved) +
                       "Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").");
    return out;
}

// Where a document that was saved when an edit opened it stands now in the current archive: a deletion may
// have taken it while the edit was open. Read as it stands, with no lock and nothing written: it only decides
// the words of a message.
enum class OpenedDocumentNow { Kept, Deleted, Unknown };
OpenedDocumentNow OpenedDocumentStanding(int32_t number) {
    documents::StoredDocument stored;
    documents::ReadStoredDocument(false, number, stored, documents::ReadDepth::KeyAndHeader);
    switch (documents::JudgeDocument(stored).standing) {
    case documents::Standing::NoDocument: return OpenedDocumentNow::Deleted;
    case documents::Standing::Unreadable: return OpenedDocumentNow::Unknown;
    default: return OpenedDocumentNow::Kept;
    }
}

// What the user is told of the saved document an edit left unsaved, after its build was set aside.
std::string OpenedDocumentAfterText(OpenedDocumentNow now, const char* kept) {
    switch (now) {
    case OpenedDocumentNow::Kept: return kept;
    case OpenedDocumentNow::Deleted: return "Il documento non \xE8 pi\xF9 nell'archivio: \xE8 stato cancellato.";
    case OpenedDocumentNow::Unknown: break;
    }
    return {};
}

// What the start tells of an edit whose build it set aside: whose edit it was, as the build's note says (a
// saved document whose changes were not saved, or a document never saved); in general words without one. For
// a saved one, `now` is where it stands at this start.
std::string DiscardedAtStartText(const Plan* p, const std::vector<std::string>& moved, OpenedDocumentNow now) {
    if (!p || p->number <= 0)
        return "Il programma si \xE8 interrotto durante la modifica di un documento: la fattura elettronica creata "
               "durante la modifica non \xE8 da inviare.\n" +
               MovedFilesText(moved);
    if (p->openedSaved)
        return "Il programma si \xE8 interrotto durante la modifica del documento N. " +
               (p->opened.text.empty() ? std::to_string(p->opened.printed) : p->opened.text) + " del " +
               p->opened.Date() +
               ", gi\xE0 salvato: le modifiche non sono state salvate e la fattura elettronica creata con esse "
               "non \xE8 da inviare.\n" +
               MovedFilesText(moved) + OpenedDocumentAfterText(now, "Il documento resta com'era prima delle modifiche.");
    return "Il programma si \xE8 interrotto durante la modifica di un documento non salvato: la fattura "
           "elettronica creata per esso non \xE8 da inviare.\n" +
           MovedFilesText(moved);
}

// Where the document whose edit a stopped program left stands at this start (the archive of the note's
// document read for it, the current one put back).
OpenedDocumentNow StandingAtStart(const Plan& p) {
    if (!p.openedSaved || p.number <= 0) return OpenedDocumentNow::Unknown;
    documents::DocumentContext context;
    documents::SaveDocumentContext(context);
    documents::CurrentDocumentType = p.type;
    documents::CurrentDocumentYear = p.year;
    documents::SetCurrentSeries(p.series);
    documents::LoadCurrentDocParams();
    const OpenedDocumentNow now = OpenedDocumentStanding(p.number);
    documents::RestoreDocumentContext(context);
    return now;
}

// ---- The staging folder

// The session's staging folder, made and held; false (told) when it cannot be. Named after the workstation
// and the process, which no other running program shares; one a stopped program of the same number left (the
// start found it held, or could not take it away) is never mixed with: the next free numbered name is taken.
bool EnsureSessionFolder() {
    if (!g_session.folder.empty() && platform::FolderExists(g_session.folder)) return true;
    g_session.folder.clear();
    const std::string root = StagingRoot();
    const std::string base = "postazione-" + std::to_string(core::WorkstationNumber) + "-" + std::to_string(::getpid());
    std::string folder = core::BuildPath(root, base);
    for (int n = 2; platform::FolderExists(folder) && n < 1000; ++n)
        folder = core::BuildPath(root, base + "-" + std::to_string(n));
    if (const platform::FileResult made = platform::MakeFolderDurably(folder); !made) {
        core::ReportFailure("Fattura elettronica non creata: " + core::FolderNotMadeText(made, folder));
        return false;
    }
    auto hold = std::make_unique<platform::LivenessHold>();
    // A folder whose file system keeps no locks goes on unheld: a start then leaves it to its program.
    (void)hold->Hold(core::BuildPath(folder, kHoldName), 0);
    g_session.folder = folder;
    g_session.hold = std::move(hold);
    return true;
}

// Every file of a staging folder but its sign of life, its note and those `kept`.
void RemoveStagedFiles(const std::string& folder, const std::set<std::string>& kept) {
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
        if (e.folder || e.name == kHoldName || e.name == kNoteName || kept.count(e.name)) continue;
        (void)platform::RemoveFile(core::BuildPath(folder, e.name));
    }
}

// The staging folder gone (its sign of life dropped first).
void RemoveStagingFolder(const std::string& folder, std::unique_ptr<platform::LivenessHold>& hold) {
    if (folder.empty()) return;
    if (hold) hold->Drop();
    hold.reset();
    (void)platform::RemoveFolderTree(folder);
    (void)platform::SyncFolder(StagingRoot());
}

// A build never promoted: every file of it in the staging folder goes where the user is told, so that nothing
// of it is sent, each noted before its move; one a stop left already moved is found where its note says. The
// paths they took, for the message.
std::vector<std::string> Discard(const std::string& folder, Plan& p) {
    std::vector<std::string> moved;
    if (folder.empty()) return moved;
    const auto setAside = [&](const std::string& name) {
        std::string to;
        const platform::FileResult result = SetStagedFileAside(folder, p, kSettingAside, name, kNotSavedSuffix, to);
        if (!result) core::ReportFileFailure(result, "Fattura elettronica non salvata non spostata");
        if (!to.empty() && std::find(moved.begin(), moved.end(), to) == moved.end()) moved.push_back(to);
    };
    if (!p.asideFrom.empty()) setAside(p.asideFrom);
    for (const platform::FolderEntry& f : platform::ListFolder(folder))
        if (!f.folder && IsXmlName(f.name)) setAside(f.name);
    return moved;
}

void ForgetSession() {
    if (g_session.hold) g_session.hold->Drop();
    g_session = Session{};
    EInvoiceStagingFolder.clear();
}

// The session's build promoted for the current document as saved, its folder removed once everything was
// written; a failure leaves the note for the next start, which finishes it.
Promoted PromoteSession() {
    // What fails is told once, for the whole promotion.
    core::CommandFailure failure;
    Promoted out = Promote(g_session.plan, g_session.folder);
    if (out.ok) {
        RemoveStagingFolder(g_session.folder, g_session.hold);
    } else if (g_session.plan.decided || g_session.noted) {
        // Its note is on the disk: the next start finishes it, for the document as saved.
        failure.Tell("La fattura elettronica del documento salvato non \xE8 stata completata",
                     "Lo sar\xE0 al prossimo avvio del programma.");
    } else {
        // Nothing of it changed the saved e-invoice: the build goes where the user can read it, never sent (told
        // before the folder, and the note that would tell it again, go).
        const std::vector<std::string> moved = Discard(g_session.folder, g_session.plan);
        out.notValid = true;
        failure.Tell("La fattura elettronica del documento salvato non \xE8 stata registrata",
                     "Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").\n" + MovedFilesText(moved));
        RemoveStagingFolder(g_session.folder, g_session.hold);
    }
    ForgetSession();
    return out;
}

}  // namespace

// ---- Around "Crea doc. Xml"

bool BeginStagedBuild(EInvoiceFormData& form) {
    g_session.keptSignedOrSent.clear();
    g_session.keptStanding = {};
    EInvoiceStagingFolder.clear();
    LastEInvoiceWriteFailure = {};
    // A write that fails before the build counts as the build's own: the save then says the document has no
    // valid e-invoice, as after any build whose file could not be written.
    if (!EnsureSessionFolder()) {
        EndStagedBuild(StagedOutcome::Failed);
        return false;
    }
    // The note of the edit, before anything of the build is written: a start after a stop then tells whose
    // edit the build was (the document as the session opened it, saved then or not), and nothing else.
    Plan editing;
    TakeEditedDocument(editing);
    editing.digest.clear();
    if (const platform::FileResult written = WriteNote(g_session.folder, editing, kEditing); !written) {
        // Told, as the build's own failure, under the name the file would take in the e-invoice folder: the
        // one the user knows (the staging folder is the program's own).
        LastEInvoiceWriteFailure =
            platform::FileResult::Failure(written.Step(), BuildEInvoiceFileName(form), written.Error());
        core::ReportFileFailure(LastEInvoiceWriteFailure, "Fattura elettronica non creata");
        EndStagedBuild(StagedOutcome::Failed);
        return false;
    }
    g_session.noted = false;
    NormalizeFileProgressive(form);
    const std::string name = core::GetFileNameOfPath(BuildEInvoiceFileName(form));
    (void)LoadCurrentLifecycleRecord();
    const OwnRecords records;
    if (StandingOfEInvoiceName(name, records).signedOrSent) {
        // A file the exchange system took is corrected by a credit note: a new file of its number is asked for.
        const SendingStanding standing = records.Standing(name);
        if (standing.state == SendingState::Delivered &&
            !core::AskYesNoDefaultNo(RebuildOfTakenFileQuestion(name, standing)))
            return false;
        // A new sending's name: the signed or sent file stays as it is, and the user is told which to send.
        bool found = false;
        for (int k = std::max(form.SpinEdit_Inv, 1) + 1; k <= kMaxSending && !found; ++k) {
            EInvoiceFormData trial = form;
            trial.SpinEdit_Inv = k;
            trial.Ed_ProgrFile1 = PickFileProgressive(k);
            const NameStanding standing =
                StandingOfEInvoiceName(core::GetFileNameOfPath(BuildEInvoiceFileName(trial)), records);
            if (standing.signedOrSent || standing.owner == NameOwner::AnotherDocument) continue;
            form.SpinEdit_Inv = trial.SpinEdit_Inv;
            form.Ed_ProgrFile1 = trial.Ed_ProgrFile1;
            found = true;
        }
        if (!found) {
            core::ReportFailure(
                "Fattura elettronica non creata: il file " + name +
                " \xE8 gi\xE0 stato firmato o trasmesso e non resta un \"Invio\" libero per un nuovo file");
            return false;
        }
        g_session.keptSignedOrSent = name;
        g_session.keptStanding = standing;
    }
    EInvoiceStagingFolder = g_session.folder;
    return true;
}

void EndStagedBuild(StagedOutcome outcome) {
    EInvoiceStagingFolder.clear();
    Plan& p = g_session.plan;
    p.built = true;
    p.outcome = outcome;
    p.name = core::GetFileNameOfPath(BuildEInvoiceFileName(EInvoiceForm));
    p.tag = BuildDocumentTag();
    p.stated = StatedNow();
    p.stagedName.clear();
    p.htmlName.clear();
    p.stagedDigest.clear();
    p.asideFrom.clear();
    p.asideTo.clear();
    std::set<std::string> kept;
    if (outcome == StagedOutcome::Complete && !LastEInvoiceFilePath.empty()) {
        p.stagedName = core::GetFileNameOfPath(LastEInvoiceFilePath);
        kept.insert(p.stagedName);
        const std::string html = core::MakeXmlViewHtmlPath(LastEInvoiceFilePath, p.tag);
        if (platform::FileExists(html)) {
            p.htmlName = core::GetFileNameOfPath(html);
            kept.insert(p.htmlName);
        }
    } else if (outcome == StagedOutcome::Complete) {
        p.outcome = StagedOutcome::Failed;
    }
    // What an earlier build of the session or this incomplete one left is no build any more.
    if (!g_session.folder.empty()) RemoveStagedFiles(g_session.folder, kept);
}

const std::string& SignedOrSentFileKept() { return g_session.keptSignedOrSent; }

const SendingStanding& SignedOrSentStandingKept() { return g_session.keptStanding; }

std::string EInvoiceFileShown(const EInvoiceFormData& form) {
    const std::string saved = BuildEInvoiceFileName(form);
    const Plan& p = g_session.plan;
    if (p.built && SameName(p.name, core::GetFileNameOfPath(saved))) {
        if (p.outcome != StagedOutcome::Complete || p.stagedName.empty()) return {};
        const std::string staged = core::BuildPath(g_session.folder, p.stagedName);
        return platform::FileExists(staged) ? staged : std::string();
    }
    return !core::IsBlank(saved) && platform::FileExists(saved) ? saved : std::string();
}

bool StagedBuildComplete() { return g_session.plan.built && g_session.plan.outcome == StagedOutcome::Complete; }

bool StagedBuildMade() { return g_session.plan.built; }

// ---- Promotion and discarding

bool PromoteStagedBuild() {
    if (!g_session.plan.built) return true;
    // A build that failed leaves the saved document's e-invoice as it is.
    if (g_session.plan.outcome == StagedOutcome::Failed) {
        RemoveStagingFolder(g_session.folder, g_session.hold);
        ForgetSession();
        return true;
    }
    // The document as it stands saved is the one the session opened.
    g_session.plan.openedSaved = true;
    g_session.plan.opened = StatedNow();
    return PromoteSession().ok;
}

bool NoteStagedBuildBeforeSave() {
    Plan& p = g_session.plan;
    p.editorSave = true;
    p.openedSaved = documents::SessionOpenedDocument.saved;
    p.opened = StatedWhenOpened();
    const bool renumbered = p.openedSaved && documents::CurrentDocumentType == 1 && !p.opened.Same(StatedNow());
    if (!p.built && !renumbered) return true;
    if (!EnsureSessionFolder()) return false;
    TakeCurrentDocument(p);
    // The promotion's decision taken now, from the record as the disk holds it (what the editor holds of the
    // record stays): the promotion then finds it unchanged and needs no second note.
    Plan noted = p;
    if (!p.decided || !p.notedBeforeSave.empty()) {
        LifecycleRecord record;
        std::vector<std::string> lines;
        const bool opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(LifecycleRecordPath()), lines);
        bool wrongTag = false, badNumber = false;
        ParseLifecycleRecordLines(lines, opened, record, wrongTag, badNumber);
        noted = Decide(p, g_session.folder, record);
        noted.notedBeforeSave = NoteLines(noted, kSaving);
    }
    if (const platform::FileResult written = WriteNote(g_session.folder, noted, kSaving); !written) {
        core::ReportFileFailure(written, "Fattura elettronica non registrata");
        return false;
    }
    p = noted;
    g_session.noted = true;
    return true;
}

bool SettleEInvoiceOfEditedDocument(bool saved) {
    // A copy saved as a new document leaves the document edited as it was saved before.
    const bool copied = saved && documents::LastEditSaveOutcome == 2 && documents::SessionOpenedDocument.saved;
    Plan& p = g_session.plan;
    if (saved && !copied) {
        p.editorSave = true;
        if (!g_session.noted) {
            p.openedSaved = documents::SessionOpenedDocument.saved;
            p.opened = StatedWhenOpened();
        }
        const bool built = p.built && p.outcome != StagedOutcome::Complete;
        const Promoted out = PromoteSession();
        return out.notValid || built || !out.ok;
    }
    // A saved document left as it was: its build states it as saved, and is kept (one that failed or was
    // refused changes nothing of the e-invoice it has).
    if (!saved && p.built && p.outcome == StagedOutcome::Complete && documents::SessionOpenedDocument.saved &&
        !documents::DocumentModified) {
        p.openedSaved = true;
        p.opened = StatedWhenOpened();
        (void)PromoteSession();
        return false;
    }
    // Told before the staging folder goes: until then its note tells it again at the next start.
    TakeEditedDocument(p);
    const std::vector<std::string> moved = Discard(g_session.folder, p);
    if (!moved.empty()) {
        if (documents::SessionOpenedDocument.saved)
            core::ShowInfo(
                "Le modifiche al documento non sono state salvate: la fattura elettronica creata con esse non "
                "\xE8 da inviare.\n" +
                MovedFilesText(moved) +
                OpenedDocumentAfterText(OpenedDocumentStanding(documents::CurrentDocumentNumber),
                                        "Il documento resta con la fattura elettronica creata prima delle "
                                        "modifiche."));
        else
            core::ShowInfo(
                "Il documento non \xE8 stato salvato: la fattura elettronica creata per esso non \xE8 da "
                "inviare.\n" +
                MovedFilesText(moved));
    }
    RemoveStagingFolder(g_session.folder, g_session.hold);
    ForgetSession();
    return false;
}

void ForgetEditedDocumentEInvoice() { ForgetSession(); }

// ---- The next start

void RecoverStagedBuilds() {
    const std::string root = StagingRoot();
    if (!platform::FolderExists(root)) return;
    struct Left {
        std::string folder;
        std::unique_ptr<platform::LivenessHold> hold;
    };
    std::vector<Left> done;  // removed once everything they held is told
    std::vector<std::string> finished, told;
    for (const platform::FolderEntry& e : platform::ListFolder(root)) {
        if (!e.folder) continue;
        const std::string folder = core::BuildPath(root, e.name);
        if (folder == g_session.folder) continue;
        // Held by a running program (another workstation's edit), or on a folder that cannot tell: left alone.
        auto hold = std::make_unique<platform::LivenessHold>();
        if (!hold->Hold(core::BuildPath(folder, kHoldName), 0)) continue;
        Note note;
        const bool noted = ReadNote(folder, note);
        bool promoted = false, promotedOk = false;
        if (noted && note.ForSave()) {
            // Decided from the disk alone: the document the note names as the archive's main set holds it (a
            // save of it stopped half-way put back first), its fingerprint the note's.
            documents::DocumentContext context;
            documents::SaveDocumentContext(context);
            const Plan& p = note.plan;
            documents::CurrentDocumentType = p.type;
            documents::CurrentDocumentYear = p.year;
            documents::SetCurrentSeries(p.series);
            documents::LoadCurrentDocParams();
            documents::CurrentDocumentNumber = p.number;
            documents::StoredDocument stored;
            documents::Verdict verdict;
            const bool read = documents::ReadSavedDocument(p.number, stored, verdict);
            const bool linked =
                verdict.standing == documents::Standing::Whole || verdict.standing == documents::Standing::TotalsDiffer;
            if (!read || verdict.standing == documents::Standing::Unreadable ||
                verdict.standing == documents::Standing::Damaged) {
                // Whether the save was done cannot be told now: nothing of it is finished nor discarded.
                if (read)
                    core::ReportError("Il programma si \xE8 interrotto mentre salvava il documento N. " +
                                      std::to_string(p.number) + ": la sua fattura elettronica non \xE8 stata "
                                      "completata, perch\xE9 il documento non si pu\xF2 leggere (" + verdict.words +
                                      "). Lo sar\xE0 a un prossimo avvio del programma.");
                documents::RestoreDocumentContext(context);
                continue;
            }
            if (linked && documents::StoredDocumentDigest(stored) == p.digest) {
                documents::TakeIntoCurrentDocument(stored);
                const Promoted out = Promote(note.plan, folder);
                promoted = true;
                promotedOk = out.ok;
                if (out.ok && note.plan.built && !out.notValid) finished.push_back(note.plan.name);
            }
            documents::FreeDocumentLines();
            documents::ResetDocumentHeader();
            documents::RestoreDocumentContext(context);
        }
        if (!promoted) {
            const std::vector<std::string> moved = Discard(folder, note.plan);
            if (!moved.empty())
                told.push_back(DiscardedAtStartText(noted ? &note.plan : nullptr, moved,
                                                    noted ? StandingAtStart(note.plan) : OpenedDocumentNow::Unknown));
        }
        if (!promoted || promotedOk) done.push_back({folder, std::move(hold)});
    }
    if (!finished.empty()) {
        std::string text =
            "Il programma si \xE8 interrotto mentre salvava un documento: la sua fattura elettronica \xE8 "
            "stata completata ora.\n";
        for (const std::string& name : finished) text += name + "\n";
        core::ShowInfo(text);
    }
    for (const std::string& text : told) core::ShowInfo(text);
    // Only now, what was told is never told again.
    for (Left& left : done) RemoveStagingFolder(left.folder, left.hold);
}

}  // namespace einvoice
