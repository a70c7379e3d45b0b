#include "fuzz/fuzz_targets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cctype>
#include <memory>

#include "admin/backup_contents.h"
#include "archives/archive_load.h"
#include "documents/price_lists.h"
#include "documents/numbering.h"
#include "documents/ledgers.h"
#include "documents/bills_of_materials.h"
#include "core/window_placement.h"
#include "core/two_column_table.h"
#include "core/translation.h"
#include "core/companies.h"
#include "archives/goods_destinations.h"
#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/element_notes.h"
#include "archives/municipalities.h"
#include "archives/search_groups.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/rtf.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/type_parameters.h"
#include "einvoice/form_state.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/purchase_record.h"
#include "einvoice/signed_file.h"
#include "einvoice/outside_xml.h"
#include "einvoice/xml_signature.h"
#include "einvoice/xml_tree.h"
#include "einvoice/xml_view.h"
#include "einvoice/year_folder.h"
#include "printing/print_model_file.h"
#include "platform/file_find.h"
#include "support/test_support.h"

namespace fuzzing {

namespace {

// ---- the base folder every input starts from

struct FuzzFolder {
    QTemporaryDir dir;
    std::string base;
    core::RecordingMessageBackend messages;
};

FuzzFolder& Folder() {
    static FuzzFolder* folder = [] {
        auto* f = new FuzzFolder;
        f->base = f->dir.path().toStdString() + "/";
        return f;
    }();
    return *folder;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A fresh base folder and program state for each input, so that an input found by the fuzzer does
// the same when it is replayed alone. Questions are answered "no": a reader that keeps asking to
// retry must not loop.
// Texts that are not files (a state string) skip the folder.
void StartInput(bool freshFolder = true) {
    FuzzFolder& f = Folder();
    core::SetMessageBackend(nullptr);
    testing_support::ResetProgramState();
    if (freshFolder) {
        QDir(QString::fromStdString(f.base + "Dati")).removeRecursively();
        QDir(QString::fromStdString(f.base + "Altri")).removeRecursively();
    }
    testing_support::UseBaseFolder(f.base);
    core::ArchivesFolder = ".Archivi/";
    QDir().mkpath(QString::fromStdString(f.base + "Dati/Archivi"));
    f.messages = core::RecordingMessageBackend();
    f.messages.defaultAnswer = core::AnswerNo;
    core::SetMessageBackend(&f.messages);
}

std::string Base() { return Folder().base; }
std::string ArchiveFolder() { return Base() + "Dati/Archivi/"; }

// ---- outside XML through the viewer: parsed (no network, DTD or entities), then transformed by the
// program's own stylesheet, loaded once from the sources.

const einvoice::XslViewFile& ViewerStylesheet(const std::string& name) {
    static std::vector<std::pair<std::string, std::unique_ptr<einvoice::XslViewFile>>> loaded;
    for (const auto& [n, xsl] : loaded)
        if (n == name) return *xsl;
    auto xsl = std::make_unique<einvoice::XslViewFile>();
    einvoice::LoadStylesheetForView(testing_support::SourceDir() + "/share/Help/" + name, *xsl);
    loaded.emplace_back(name, std::move(xsl));
    return *loaded.back().second;
}

void ViewXml(std::string_view bytes, const std::string& stylesheet) {
    einvoice::XmlViewFile xml;
    if (!einvoice::ParseXmlForView(std::string(bytes), xml)) return;
    // Half the inputs are transformed cut after their first elements, as the largest files are: the
    // document is whole again afterwards, its tree made from it.
    einvoice::SetTransformedElementsForTests(bytes.size() % 2 ? 12 : einvoice::kTransformedElements);
    einvoice::XmlTransformResult result;
    einvoice::TransformXmlForView(xml, ViewerStylesheet(stylesheet), result);
    einvoice::SetTransformedElementsForTests(einvoice::kTransformedElements);
    (void)einvoice::ViewTreeOf(xml);
}

// The files a preparation leaves in the base folder, made once and written again for every input:
// far quicker than preparing again each time.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

Snapshot TakeSnapshot(void (*prepare)()) {
    StartInput();
    prepare();
    Snapshot files;
    QDirIterator it(QString::fromStdString(Base()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        files.emplace_back(path, ReadBytes(path));
    }
    return files;
}

void StartInputWith(const Snapshot& files) {
    StartInput();
    for (const auto& [path, bytes] : files) WriteBytes(path, bytes);
}

// ---- archives: the clients archive of the fixtures, with one of its files replaced

std::string ArchiveFixture(const std::string& name) {
    return ReadBytes(testing_support::SourceDir() + "/tests/fixtures/archives/roundtrip/" + name);
}

void WriteClientsFixture() {
    for (const char* name : {"CLIENTI.A1K", "CLIENTI.NCD", "CLIENTI.DAT", "CLIENTI.A1R"})
        WriteBytes(ArchiveFolder() + name, ArchiveFixture(name));
    for (const char* name : {"CLIENTI_m.Dat", "LarCol2.DAT"})
        WriteBytes(Base() + "Dati/Sys/" + name, ArchiveFixture(std::string("Sys/") + name));
}

void LoadClientsWith(const std::string& relative, std::string_view bytes) {
    static const Snapshot clients = TakeSnapshot(&WriteClientsFixture);
    StartInputWith(clients);
    WriteBytes(Base() + relative, bytes);
    archives::AllocateArchive(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
    archives::RecArchivio& a = *archives::ClientsArchive;
    if (archives::LoadArchive(a, "CLIENTI", false, true)) archives::LoadSearchColumnWidths(2);
}

// ---- documents: three saved invoices (the real writer), with one of their files replaced

void SaveInvoice(int number, int party, int lines) {
    using namespace documents;
    CurrentDocumentNumber = number;
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    FreeDocumentLines();
    CurrentDocumentKey.PartyCode = CurrentRecipientCode = party;
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    h.NOMECLIFATT = party;
    h.NUM_FATT = number;
    h.DGG = 10;
    h.DMM = 3;
    h.DAA = 2018;
    h.DestFattNom1 = "Cliente " + std::to_string(party);
    h.FatturaPaOk = true;
    h.sFattutaPa = "$1~IT~~~~999999~~~";
    for (int l = 0; l < lines; ++l) {
        Rec_DettFatt2v line;
        line.CODART = "ART" + std::to_string(l);
        line.DSCR = "Riga " + std::to_string(l);
        line.QTA1 = l + 1;
        line.PRZ = 10.5 * (l + 1);
        line.IVA3 = 22;
        AppendNewDocumentLine(line);
    }
    SaveDocument(true);
    UpdateDocumentIdCounter();
}

void PrepareInvoices() {
    using namespace documents;
    CurrentDocumentType = 1;
    CurrentDocumentYear = 2018;
    SetCurrentSeries(0);
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
    SaveInvoice(1, 11, 2);
    SaveInvoice(2, 12, 1);
    SaveInvoice(3, 13, 3);
}

// Every document of the archive loaded, then the whole archive checked, as "Controllo Archivi" does.
void ReadInvoices() {
    using namespace documents;
    for (int n = 1; n <= 4; ++n) {
        CurrentDocumentNumber = n;
        LoadDocument();
        LoadDocumentHeader();
    }
    // The year's summary reads every key and only part of each header.
    SummaryParameters year;
    year.firstYear = year.lastYear = 2018;
    year.seriesLetters = "A";
    DocumentSummary summary(1, SummaryPlainMode, year);
    (void)summary.Collect();
    summary.Layout(true);
    (void)summary.Fill();
    summary.ComputeTotals();
    bool errorFound = false;
    (void)CheckDocumentArchives(1, 2018, 2018, errorFound);
    ReadLineCountFile(false);
    NextDocumentId();
    FreeDocumentLines();
}

void InvoicesWith(const std::string& extension, bool mirror, std::string_view bytes) {
    static const Snapshot invoices = TakeSnapshot(&PrepareInvoices);
    StartInputWith(invoices);
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = 2018;
    documents::SetCurrentSeries(0);
    WriteBytes(documents::DocArchivePath(extension, mirror), bytes);
    ReadInvoices();
}

// ---- settings and parameter files

void SettingsFile(const std::string& relative, std::string_view bytes, void (*load)(const std::string& path)) {
    StartInput();
    WriteBytes(Base() + relative, bytes);
    load(Base() + relative);
}

// ---- multi-workstation files

void MultiWorkstation() {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 4;
    core::WorkstationNumber = 2;
    core::WorkstationUserName = "CASSA";
    core::SetWaitFunctionForTests([](double) {});
}

void EndMultiWorkstation() {
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
    core::WorkstationNumber = 1;
}

// ---- the targets: one line each where the reader allows

const std::vector<FuzzTarget> g_targets = {
    // The e-invoice data of a document, as stored in its header.
    {"einvoice_state",
     [](std::string_view b) {
         StartInput(false);
         einvoice::EInvoiceFormData form;
         einvoice::ParseEInvoiceFormState(form, std::string(b));
         (void)einvoice::BuildEInvoiceFormState(form);
         // The fund type the document's totals read from the same text (an empty one reads the defaults).
         if (!b.empty()) (void)einvoice::PensionFundTypeOfDocument(std::string(b));
     }},
    // The archives: record file, structure, shared and local options, field names, column widths.
    {"archive_records", [](std::string_view b) { LoadClientsWith("Dati/Archivi/CLIENTI.A1R", b); }},
    {"archive_structure", [](std::string_view b) { LoadClientsWith("Dati/Archivi/CLIENTI.A1K", b); }},
    {"archive_options", [](std::string_view b) { LoadClientsWith("Dati/Archivi/CLIENTI.DAT", b); }},
    {"archive_local_options", [](std::string_view b) { LoadClientsWith("Dati/Sys/CLIENTI_m.Dat", b); }},
    {"archive_field_names", [](std::string_view b) { LoadClientsWith("Dati/Archivi/CLIENTI.NCD", b); }},
    {"search_column_widths", [](std::string_view b) { LoadClientsWith("Dati/Sys/LarCol2.DAT", b); }},
    // The documents: key, header and line files of the main set and of the mirror, and the counters.
    {"document_key", [](std::string_view b) { InvoicesWith("KEY", false, b); }},
    {"document_header", [](std::string_view b) { InvoicesWith("TST", false, b); }},
    {"document_lines", [](std::string_view b) { InvoicesWith("DTT", false, b); }},
    {"document_mirror_lines", [](std::string_view b) { InvoicesWith("DTT", true, b); }},
    {"document_counter", [](std::string_view b) { InvoicesWith("NID", false, b); }},
    {"document_line_count", [](std::string_view b) { InvoicesWith("DAT", false, b); }},
    // Settings and parameter files.
    {"system_settings",
     [](std::string_view b) { SettingsFile("Dati/Sys/tbSys.dat", b, [](const std::string& p) { core::LoadSystemSettings(p); }); }},
    {"last_values",
     [](std::string_view b) { SettingsFile("Dati/Sys/tbultima.dat", b, [](const std::string& p) { core::LoadLastValues(p); }); }},
    {"company_data",
     [](std::string_view b) {
         SettingsFile("Dati/Sys/BRndkey.DAT", b, [](const std::string& p) { core::LoadCompanyDataFile(p, true); });
     }},
    {"shared_settings",
     [](std::string_view b) {
         StartInput();
         WriteBytes(core::BuildPath(core::SharedDataFolder, "tbSysMul.dat"), b);
         WriteBytes(core::BuildPath(core::SharedDataFolder, "tbuMulti.dat"), b);
         core::LoadSharedSystemSettings();
         core::LoadSharedLastValues();
     }},
    {"folder_list",
     [](std::string_view b) { SettingsFile("Dati/3Dir_Sys.dat", b, [](const std::string&) { core::ReadFolderListFile(); }); }},
    {"document_params",
     [](std::string_view b) {
         SettingsFile("Dati/Archivi/ParFat.dat", b, [](const std::string& p) { documents::ReadDocParamsFile(p); });
     }},
    // The Italian municipalities, by postal code and by cadastral code.
    {"municipalities",
     [](std::string_view b) {
         StartInput();
         WriteBytes(Base() + "Altri/Cap2014.cap", b);
         WriteBytes(Base() + "Altri/Capcf02.cap", b);
         for (bool postal : {true, false})
             for (const char* name : {"ROMA", "A", "ZZZZ", ""}) {
                 archives::ResetMunicipalityState();
                 archives::MunicipalityName = name;
                 archives::MunicipalityPostalCodes = postal;
                 archives::FindMunicipality();
             }
     }},
    // The users file, then a login that verifies the stored passwords.
    {"users",
     [](std::string_view b) {
         StartInput();
         WriteBytes(core::UsersFilePath(), b);
         core::LoadUsersFile();
         core::CheckUserPasswordOutcome("AMMINISTRATORE", "password");
         core::CheckUserPasswordOutcome(core::UserNames[1], "password");
     }},
    // Rich text of notes and letters.
    {"rtf",
     [](std::string_view b) {
         StartInput(false);
         const core::RtfDocument document = core::ParseRtf(b);
         (void)core::WriteRtf(document);
     }},
    // The named locks and the slot file shared by the workstations.
    {"named_locks",
     [](std::string_view b) {
         StartInput();
         MultiWorkstation();
         WriteBytes(core::GetLockFilePath(), b);
         core::TryAcquireNamedLock("FT_2018A1");
         core::ReleaseNamedLock("FT_2018A1");
         EndMultiWorkstation();
     }},
    {"slot_file",
     [](std::string_view b) {
         StartInput();
         MultiWorkstation();
         WriteBytes(core::GetSlotFilePath(), b);
         (void)core::ListConnectedUsers();
         core::LockSlot(51, true);
         core::UnlockSlot(51, true, true);
         core::ClearSlot(51);
         core::CheckPresenceToken();
         EndMultiWorkstation();
     }},
    // Notes of the archive elements and the category names.
    {"notes_index",
     [](std::string_view b) {
         StartInput();
         archives::RecArchivio clients;
         clients.NUMARCH = 1;
         archives::SaveNoteLines(clients, 2, {"prima riga", "seconda riga"});
         WriteBytes(archives::GetNoteIndexPath(clients), b);
         std::vector<std::string> lines;
         for (int code : {1, 2, 3, 1000}) archives::LoadNoteLines(clients, code, lines, true);
     }},
    {"notes_text",
     [](std::string_view b) {
         StartInput();
         archives::RecArchivio clients;
         clients.NUMARCH = 1;
         archives::SaveNoteLines(clients, 2, {"prima riga", "seconda riga"});
         archives::SaveNoteLines(clients, 3, {"terza"});
         WriteBytes(archives::GetNoteTextPath(clients), b);
         std::vector<std::string> lines;
         for (int code : {1, 2, 3}) archives::LoadNoteLines(clients, code, lines, true);
     }},
    {"search_groups",
     [](std::string_view b) {
         StartInput();
         WriteBytes(archives::SearchGroupsFilePath(1), b);
         archives::SearchGroupTree tree;
         archives::LoadSearchGroups(1, tree);
         (void)archives::SearchGroupLines(tree);
         (void)archives::HighestGroupCode(tree);
     }},
    // Print models, whole and for their description alone.
    {"print_model",
     [](std::string_view b) {
         StartInput(false);
         printing::PrintModel model;
         printing::ParsePrintModelText(b, model, true);
         printing::ParsePrintModelText(b, model, false);
         (void)printing::FormatPrintModelText(model);
     }},
    // Registers and lists of the documents: due-date registers, price lists, bills of materials, the
    // register of e-invoice file names.
    {"due_date_registers",
     [](std::string_view b) {
         StartInput();
         WriteBytes(core::BuildPath(core::DueDatesFolder, "GSCACODS.DAT"), b);
         documents::LoadDueDateRegisterList();
         documents::DueDateRegisterCode = "01";
         WriteBytes(documents::GetDueDateRegisterPath(), b);
         documents::ReadDueDateRegister();
     }},
    {"price_list",
     [](std::string_view b) {
         StartInput();
         const size_t half = b.size() / 2;  // the index and the entries
         WriteBytes(documents::GetPriceListPath("KEY"), b.substr(0, half));
         WriteBytes(documents::GetPriceListPath("DTT"), b.substr(half));
         for (int client : {1, 2, 7, 100000}) documents::LoadClientPriceList(client, true);
     }},
    {"bills_of_materials",
     [](std::string_view b) {
         StartInput();
         WriteBytes(documents::GetBillFilePath("dbd"), b);
         for (int first : {1, 2, -3, 1000}) documents::LoadBillChain(documents::GetBillFilePath("dbd"), first);
         documents::FreeBillOfMaterials();
     }},
    {"xml_register",
     [](std::string_view b) {
         StartInput();
         WriteBytes(documents::GetXmlRegisterPath(), b);
         documents::RegisterXmlFileName("IT01234567890_00001.xml", 2024, 7, 0);
     }},
    // Small tables and lists of the core and the archives.
    {"tables",
     [](std::string_view b) {
         StartInput();
         WriteBytes(Base() + "Dati/Archivi/C_Citta.tab", b);
         std::vector<core::TableRow> rows;
         core::ReadTableFile(Base() + "Dati/Archivi/C_Citta.tab", rows);
         std::vector<archives::DestinationRow> destinations;
         archives::ReadDestinationTable(Base() + "Dati/Archivi/C_Citta.tab", destinations);
     }},
    {"window_layouts",
     [](std::string_view b) {
         StartInput();
         WriteBytes(core::GetPlacementFileName("FormRicer"), b);
         WriteBytes(core::GridLayoutFileName("Ricer"), b);
         core::PlacementRect rect;
         int extra = 0;
         core::ReadPlacementFile("FormRicer", rect, extra);
         std::vector<int> widths(12, 64);
         core::ReadGridColumnWidths("Ricer", 1024, widths);
     }},
    {"company_list",
     [](std::string_view b) {
         StartInput();
         WriteBytes(core::GetCompanyListPath(), b);
         std::vector<core::CompanyEntry> companies;
         core::ReadCompanyList(companies);
     }},
    {"dictionary",
     [](std::string_view b) {
         StartInput();
         WriteBytes(core::GetDictionaryPath(), b);
         core::LoadTranslationDictionary();
         (void)core::TranslateText("Rete non disponibile, riprovare");
     }},
    // What the e-invoice viewer and the life cycle read from outside and from the year folder.
    {"fatturapa_view",
     [](std::string_view b) {
         StartInput();
         WriteBytes(Base() + "Dati/fattura.xml", b);
         const std::string version = einvoice::DetectFatturaVersion(Base() + "Dati/fattura.xml");
         ViewXml(b, einvoice::StylesheetNameForVersion(version));
     }},
    {"notification_view",
     [](std::string_view b) {
         // The outcome (and so the stylesheet) follows the length: every stylesheet gets inputs.
         ViewXml(b, einvoice::NotificationStylesheetName(int(b.size() % 10) + 1));
     }},
    {"signed_file",
     [](std::string_view b) {
         // The document inside goes to the viewer, as the life-cycle windows show it.
         einvoice::SignedContent content;
         if (!einvoice::ReadSignedContent(b, content)) return;
         ViewXml(content.content, einvoice::StylesheetNameForVersion("2"));
     }},
    // An e-invoice signed in itself, its signature checked as the signed file's chooser checks it.
    {"xml_signature",
     [](std::string_view b) {
         einvoice::XmlProblem problem;
         const einvoice::XmlDocPtr doc = einvoice::ReadOutsideXml(b, "firmata.xml", &problem);
         if (doc) (void)einvoice::CheckXmlSignature(doc.get());
     }},
    // A file the user picks in a life-cycle window, shown as the windows show it: a plain XML through
    // the stylesheet of its version, anything else opened as a signed container whose document is
    // written out and shown the same way. Text that starts as XML (or with a byte-order mark) is named
    // ".xml", the rest ".xml.p7m".
    {"lifecycle_file",
     [](std::string_view b) {
         StartInput();
         const bool marked = b.substr(0, 3) == "\xEF\xBB\xBF" || b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF";
         const bool plain = marked || (!b.empty() && (b[0] == '<' || std::isspace(static_cast<unsigned char>(b[0]))));
         std::string path = Base() + (plain ? "Dati/fattura.xml" : "Dati/fattura.xml.p7m");
         WriteBytes(path, b);
         if (!plain || !einvoice::StartsWithXmlDeclaration(path)) {
             const std::string target = Base() + "Dati/Temp.xml";
             if (!einvoice::ExtractXmlFromSignedFile(path, target) || !einvoice::StartsWithXmlDeclaration(target))
                 return;
             path = target;
         }
         einvoice::XmlViewFile xml;
         if (!einvoice::LoadXmlForView(path, xml)) return;
         einvoice::XmlTransformResult result;
         einvoice::TransformXmlForView(
             xml, ViewerStylesheet(einvoice::StylesheetNameForVersion(einvoice::DetectFatturaVersion(path))), result);
     }},
    // The "Xml" page of the e-invoice window: any file where the e-invoice should be.
    {"xml_tree",
     [](std::string_view b) {
         StartInput();
         WriteBytes(Base() + "Dati/fattura.xml", b);
         einvoice::XmlTreeNode root;
         std::string error;
         einvoice::ReadXmlTree(Base() + "Dati/fattura.xml", root, error);
     }},
    {"lifecycle_record",
     [](std::string_view b) {
         StartInput();
         WriteBytes(Base() + "Dati/FT-2018-A-1-.cdx", b);
         einvoice::LoadLifecycleRecord(Base() + "Dati/FT-2018-A-1-.cdx");
         (void)einvoice::LifecycleRecordLines(einvoice::CurrentLifecycle);
     }},
    {"purchase_record",
     [](std::string_view b) {
         StartInput();
         WriteBytes(Base() + "Dati/AC-2018-A-1-.cdx", b);
         einvoice::LoadPurchaseRecord(Base() + "Dati/AC-2018-A-1-.cdx");
         (void)einvoice::PurchaseRecordLines(einvoice::CurrentPurchase);
     }},
    {"categories",
     [](std::string_view b) {
         StartInput();
         WriteBytes(archives::GetCategoriesFilePath(), b);
         archives::ReadCategoriesFile(true);
     }},
    // The list of contents of a backup folder, as a restore reads it.
    {"backup_contents",
     [](std::string_view b) {
         StartInput(false);
         admin::BackupContents contents;
         std::string failure;
         if (!contents.Parse(std::string(b), failure)) return;
         for (const std::string& name : contents.NamesIn("")) (void)contents.Find(name);
         (void)contents.Text();
     }},
};

}  // namespace

const std::vector<FuzzTarget>& FuzzTargets() { return g_targets; }

const FuzzTarget* FindFuzzTarget(std::string_view name) {
    for (const FuzzTarget& t : g_targets)
        if (name == t.name) return &t;
    return nullptr;
}

std::string FuzzInputFolder() { return testing_support::SourceDir() + "/tests/fuzz/"; }

}  // namespace fuzzing
