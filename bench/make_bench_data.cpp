// Builds the data folder of an installation used for ten years, for the benchmarks: the program's own
// first start on a new base folder, then clients and articles in the installed layouts, invoices of 20
// lines for each year and their FatturaPA files, all written through the program's routines (archive
// record codec, document store, e-invoice builder, the registration of each file's name). Every client has
// a code of its own: above 99,999 clients the code field is widened first (its installed length is 5 digits).
// Each line sells an article drawn from the whole archive, as a business sells what it has; one invoice
// in three ends with a charge typed without an article code (transport), as users write them.
// Usage: make_bench_data <new base folder> [years 10] [clients 100000] [articles 20000] [invoices 10000] [kind]
// where kind "earlier" saves the invoices as an earlier version saved them (their headers keep no settings of
// the totals: the opening and the check find them), and "unmatched" besides stores a total one cent off, which
// no combination of settings gives; neither builds the e-invoices, which the check and the opening do not read.
#include <QApplication>
#include <QDate>
#include <QDir>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/fiscal_code.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "bench_common.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/file_owner.h"
#include "einvoice/form_state.h"
#include "einvoice/ddt_references.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/record_file.h"
#include "platform/whole_file.h"

using bench::Clock;
using bench::Ms;

namespace {

// A fixed sequence, so that every folder made with the same sizes is the same.
struct Random {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    int Below(int n) { return int(Next() % uint32_t(n)); }
};

const char* const kSurnames[] = {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci",
                                 "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa",
                                 "Giordano", "Rizzo", "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro",
                                 "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone"};
const char* const kFirstNames[] = {"Mario", "Giuseppe", "Anna", "Francesca", "Luca", "Marco", "Giulia", "Paolo",
                                   "Chiara", "Andrea", "Sara", "Matteo", "Elena", "Davide", "Laura", "Stefano"};
const char* const kCompanyKinds[] = {"S.r.l.", "S.p.A.", "S.n.c.", "S.a.s.", "& Figli S.r.l.", "Costruzioni S.r.l.",
                                     "Impianti S.n.c.", "Trasporti S.p.A.", "Studio Associato", "Servizi S.r.l."};
const char* const kStreets[] = {"Via Roma", "Via Giuseppe Garibaldi", "Corso Italia", "Via Dante Alighieri",
                                "Piazza della Repubblica", "Via Giuseppe Mazzini", "Via Cavour", "Viale Europa",
                                "Via Vittorio Emanuele II", "Via XX Settembre", "Via Milano", "Via Aldo Moro"};
struct Town {
    const char* name;
    const char* province;
    const char* postcode;
    const char* region;
};
const Town kTowns[] = {{"Milano", "MI", "20121", "Lombardia"},   {"Roma", "RM", "00184", "Lazio"},
                       {"Torino", "TO", "10121", "Piemonte"},    {"Napoli", "NA", "80133", "Campania"},
                       {"Bologna", "BO", "40121", "Emilia-Romagna"}, {"Firenze", "FI", "50122", "Toscana"},
                       {"Bari", "BA", "70121", "Puglia"},         {"Palermo", "PA", "90133", "Sicilia"},
                       {"Verona", "VR", "37121", "Veneto"},       {"Reggio Emilia", "RE", "42121", "Emilia-Romagna"},
                       {"Castelnuovo di Sotto", "RE", "42024", "Emilia-Romagna"},
                       {"Bolzano", "BZ", "39100", "Trentino-Alto Adige/S\xFC" "dtirol"}};
const char* const kPayments[] = {"Bonifico bancario 30 gg d.f.", "Ri.Ba. 60 gg f.m.", "Rimessa diretta",
                                 "Bonifico bancario 60 gg d.f.f.m.", "Contanti"};
const char* const kArticleWords[] = {"Vite", "Bullone", "Dado", "Rondella", "Tassello", "Chiodo", "Staffa", "Cerniera",
                                     "Maniglia", "Serratura", "Tubo", "Raccordo", "Valvola", "Guarnizione", "Cavo",
                                     "Interruttore", "Presa", "Lampada", "Vernice", "Pennello"};
const char* const kArticleDetails[] = {"inox A2", "zincato", "in ottone", "M6 x 40", "M8 x 60", "da 1/2\"",
                                       "da 3/4\"", "bianco", "nero opaco", "per esterni", "ad alta resistenza",
                                       "confezione da 100 pezzi"};
const char* const kUnits[] = {"PZ", "CF", "MT", "KG", "LT"};

// A valid Italian VAT number (the Luhn-like check digit of the exchange system) from a number.
std::string VatNumber(int n) {
    // 7919 is prime to 8,999,999: every client below that count has a number of its own.
    std::string digits = std::to_string(1000000 + (int64_t(n) * 7919) % 8999999);
    digits = std::string(7 - std::min<size_t>(7, digits.size()), '0') + digits + "015";
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int d = digits[size_t(i)] - '0';
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    return digits + char('0' + (10 - sum % 10) % 10);
}

std::string Amount(double value) { return core::FormatNumber(12, false, value); }

// The record text of a new element: every field blank, then the given roles written at their place.
class RecordBuilder {
public:
    explicit RecordBuilder(const archives::RecArchivio& archive) : m_archive(archive) {
        int length = 0;
        for (int i = 1; i <= archive.Arita; ++i)
            length = std::max(length, archive.DatiCampi[size_t(i)].InizioCampo + archive.DatiCampi[size_t(i)].LunghCampo - 1);
        m_blank.assign(size_t(length), ' ');
    }
    void Start() { m_text = m_blank; }
    void Set(int role, const std::string& value) {
        if (archives::HasPredefinedField(m_archive, role))
            archives::SetFieldText(m_archive, m_text, value, archives::MapPredefinedField(m_archive, role));
    }
    const std::string& Text() const { return m_text; }
    size_t Length() const { return m_blank.size(); }

private:
    const archives::RecArchivio& m_archive;
    std::string m_blank;
    std::string m_text;
};

// Appends `count` elements made by `fill` to the archive's record file, in blocks, under its lock.
template <typename Fill>
bool AppendElements(archives::RecArchivio& archive, int count, Fill fill) {
    RecordBuilder builder(archive);
    if (!archives::OpenArchiveRecordFile(archive, true, false)) return false;
    int first = archives::CountArchiveRecords(archive);
    std::string block, record;
    bool ok = true;
    for (int i = 1; i <= count && ok; ++i) {
        builder.Start();
        fill(builder, i);
        ok = archives::EncodeArchiveRecord(archive.TP_ARC, i, archives::RecordStatusLive, builder.Text(), record);
        block += record;
        if (i % 2000 == 0 || i == count) {
            ok = ok && archives::WriteArchiveRecordBlock(archive, first, block);
            first += int(block.size() / record.size());
            block.clear();
        }
    }
    archives::CloseArchiveRecordFile(archive);
    std::printf("  %s: %d elements, record text %zu characters, record %d bytes\n", archive.NOME_ARCH7.c_str(), count,
                builder.Length(), archives::GetRecordSize(archive.TP_ARC));
    return ok && archives::LoadArchive(archive, archive.NOME_ARCH7, false, true);
}

void FillClient(RecordBuilder& r, int i, Random& random) {
    const Town& town = kTowns[size_t(random.Below(int(std::size(kTowns))))];
    const bool company = i % 3 != 0;
    const std::string surname = kSurnames[size_t(random.Below(int(std::size(kSurnames))))];
    const std::string firstName = kFirstNames[size_t(random.Below(int(std::size(kFirstNames))))];
    const std::string name = company ? surname + " " + kCompanyKinds[size_t(random.Below(int(std::size(kCompanyKinds))))]
                                     : surname + " " + firstName;
    r.Set(1, name + " " + std::to_string(i));
    r.Set(3, std::string(kStreets[size_t(random.Below(int(std::size(kStreets))))]) + ", " +
                 std::to_string(1 + random.Below(200)));
    r.Set(4, town.name);
    r.Set(5, town.province);
    r.Set(6, town.postcode);
    r.Set(7, town.region);
    r.Set(8, std::to_string(i));
    if (company) {
        r.Set(9, VatNumber(i));
    } else {
        std::string fiscalCode;
        archives::ComputeFiscalCode(surname, firstName, "F205", 1 + i % 28, 1 + i % 12, 1940 + i % 60, i % 2 == 0,
                                    fiscalCode);
        r.Set(10, fiscalCode);
    }
    r.Set(11, Amount(random.Below(5000000) / 100.0));
    r.Set(12, Amount(random.Below(5000000) / 100.0));
    r.Set(14, Amount(random.Below(200000) / 100.0));
    r.Set(16, "15/0" + std::to_string(1 + i % 9) + "/2024");
    r.Set(18, Amount(5000));
    r.Set(28, "S");
    r.Set(30, "info" + std::to_string(i) + "@cliente" + std::to_string(i % 997) + ".example.it");
    r.Set(37, kPayments[size_t(i % int(std::size(kPayments)))]);
    r.Set(40, kPayments[size_t(i % int(std::size(kPayments)))]);
    r.Set(48, "S");
    r.Set(49, company ? "N" : "S");
    r.Set(50, "IT");
    r.Set(53, company ? "M5UXCR1" : "0000000");
    r.Set(57, "P");
    if (company) r.Set(58, "amministrazione" + std::to_string(i) + "@pec.example.it");
}

void FillArticle(RecordBuilder& r, int i, Random& random) {
    r.Set(1, "ART" + std::to_string(100000 + i));
    r.Set(2, std::to_string(8000000000000LL + i));
    r.Set(3, std::string(kArticleWords[size_t(random.Below(int(std::size(kArticleWords))))]) + " " +
                 kArticleDetails[size_t(random.Below(int(std::size(kArticleDetails))))] + " n. " + std::to_string(i));
    r.Set(4, kUnits[size_t(i % int(std::size(kUnits)))]);
    r.Set(5, i % 7 == 0 ? "10" : "22");
    r.Set(6, Amount(1 + random.Below(50000) / 100.0));
    r.Set(12, Amount(random.Below(1000)));
}

// The clients' code field (5 digits in the installed layout) widened, as a user would widen it through
// the structure window, when the clients to be written need more digits: every client keeps a code
// of its own at every size.
bool FitClientCodeField(archives::RecArchivio& clients, int count) {
    if (!archives::HasPredefinedField(clients, 8)) return true;
    const int field = archives::MapPredefinedField(clients, 8);
    const int digits = int(std::to_string(std::max(count, 1)).size());
    if (clients.DatiCampi[size_t(field)].LunghCampo >= digits) return true;
    archives::StructureChange change;
    change.mode = archives::ChangeFieldLength;
    change.position = field;
    change.second = digits;
    if (!archives::ApplyStructureChange(clients, change) || clients.DatiCampi[size_t(field)].LunghCampo < digits)
        return false;
    std::printf("  %s: code field widened to %d digits for %d clients\n", clients.NOME_ARCH7.c_str(), digits, count);
    return true;
}

// True when no two clients share a code (the data the benchmarks time must be data a user could have).
bool ClientCodesAreUnique(const archives::RecArchivio& clients) {
    if (!archives::HasPredefinedField(clients, 8)) return true;
    std::unordered_set<std::string> codes;
    codes.reserve(size_t(std::max(clients.NUM_EL_ARCH, 0)));
    std::string code;
    for (archives::PuntElem e = clients.PE; e; e = e->Psucc) {
        archives::GetElementPredefinedFieldText(clients, e, 8, code);
        if (!codes.insert(code).second) {
            std::fprintf(stderr, "two clients share the code %s\n", code.c_str());
            return false;
        }
    }
    return true;
}

// How the invoices are saved: as this version saves them, as an earlier version did, or besides with a
// stored total no setting gives.
enum class SavedAs { ThisVersion, Earlier, Unmatched };
SavedAs InvoicesSavedAs = SavedAs::ThisVersion;

// One invoice of `lines` lines to a client, saved as a new document.
bool SaveInvoice(int year, int number, int perYear, int lines, Random& random) {
    using namespace documents;
    archives::RecArchivio& clients = *archives::ClientsArchive;
    archives::RecArchivio& articles = *archives::ArticlesArchive;
    CurrentDocumentNumber = number;
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    FreeDocumentLines();
    const int code = 1 + random.Below(std::max(1, clients.NUM_EL_ARCH));
    archives::PuntElem client = clients.PE;
    // Elements are in code order: the n-th element holds code n.
    static std::vector<archives::PuntElem> byCode;
    if (byCode.size() != size_t(clients.NUM_EL_ARCH) + 1) {
        byCode.assign(size_t(clients.NUM_EL_ARCH) + 1, nullptr);
        for (archives::PuntElem e = clients.PE; e; e = e->Psucc)
            if (e->CodiceInt >= 0 && e->CodiceInt <= clients.NUM_EL_ARCH) byCode[size_t(e->CodiceInt)] = e;
    }
    if (byCode[size_t(code)]) client = byCode[size_t(code)];
    auto field = [&](int role) {
        std::string text;
        archives::GetElementPredefinedFieldText(clients, client, role, text);
        return text;
    };
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    CurrentDocumentKey.PartyCode = CurrentRecipientCode = client->CodiceInt;
    h.NOMECLIFATT = client->CodiceInt;
    h.NUM_FATT = number;
    const int day = (number - 1) * 365 / perYear;
    const QDate date = QDate(year, 1, 1).addDays(day);
    h.DGG = uint16_t(date.day());
    h.DMM = uint16_t(date.month());
    h.DAA = uint16_t(year);
    h.NomeDoc = "Fattura";
    h.DestFattNom1 = field(1);
    h.DestFattInd = field(3);
    h.DestFattCit = field(4);
    h.Prov = field(5);
    h.Cap = field(6);
    h.PartitaIva = field(9);
    h.CodiceFisc = field(10);
    h.TipoIncasso = field(40);
    h.FatturaPaOk = true;
    CurrentDocumentHeader.Stato2 = 'N';
    // The articles in list order, to draw from the whole archive (taken again for each invoice: a save
    // may load the archive again).
    std::vector<archives::PuntElem> articleList;
    articleList.reserve(size_t(std::max(articles.NUM_EL_ARCH, 0)));
    for (archives::PuntElem e = articles.PE; e; e = e->Psucc) articleList.push_back(e);
    const bool withCharge = number % 3 == 0;
    for (int i = 0; i < lines; ++i) {
        Rec_DettFatt2v l;
        if (withCharge && i == lines - 1) {
            l.DSCR = "Spese di trasporto";
            l.UM3 = "NR";
            l.QTA1 = 1;
            l.PRZ = 15 + random.Below(30);
            l.IVA3 = 22;
            AppendNewDocumentLine(l);
            continue;
        }
        const archives::PuntElem article =
            articleList.empty() ? articles.PE : articleList[size_t(random.Below(int(articleList.size())))];
        std::string text;
        archives::GetElementPredefinedFieldText(articles, article, 1, l.CODART);
        archives::GetElementPredefinedFieldText(articles, article, 3, l.DSCR);
        archives::GetElementPredefinedFieldText(articles, article, 4, l.UM3);
        archives::GetElementPredefinedFieldText(articles, article, 6, text);
        l.PRZ = core::TextToFloatDef(text, 12);
        l.QTA1 = 1 + random.Below(20);
        l.IVA3 = i % 5 == 0 ? 10 : 22;
        l.SC1 = i % 7 == 0 ? 5 : 0;
        AppendNewDocumentLine(l);
    }
    RecalculateDocumentTotals();
    // An earlier version kept neither the settings the totals were worked out under nor what each line took
    // from its article.
    if (InvoicesSavedAs != SavedAs::ThisVersion) {
        h.TotalsSettingsUsed.reset();
        for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) node->REC.ArticleTaken.reset();
    }
    if (InvoicesSavedAs == SavedAs::Unmatched) h.TOT_FATTURA += 0.01;
    return SaveDocument(true);
}

// The FatturaPA file of the current document, as "Crea doc. Xml" builds it, written into `batch`, its name
// registered for the document as the program's save registers it (base name, the document's identity, the
// journal of the names given): a deletion of these invoices finds and sets aside their files.
bool BuildEInvoice(platform::WholeFileBatch& batch) {
    einvoice::EInvoiceFormData& form = einvoice::EInvoiceForm;
    form = einvoice::EInvoiceFormData{};
    documents::ARTC* lines = nullptr;
    einvoice::PrepareEInvoiceData(form, lines);
    const std::string path = einvoice::BuildFatturaPaText(form, lines, &batch);
    einvoice::FreeLineCopy(lines);
    if (path.empty()) return false;
    static int reported = 0;
    if (einvoice::EInvoiceErrorCount > 0 && reported++ < 3)
        for (size_t i = 3; i < einvoice::XmlErrorLines.size() && i < 8; ++i)
            std::fprintf(stderr, "  %s\n", einvoice::XmlErrorLines[i].c_str());
    if (!documents::RegisterXmlFileName(core::FileBaseName(path), documents::CurrentDocumentYear,
                                        documents::CurrentDocumentHeader.REC.NUM_FATT, documents::GetCurrentSeries(),
                                        einvoice::CurrentNameHolder().document)) {
        std::fprintf(stderr, "the name of %s could not be registered\n", path.c_str());
        std::exit(1);
    }
    // The register answers for the document with the name of its file, as a deletion will ask it.
    const documents::XmlRegisterRecord holder = einvoice::CurrentNameHolder();
    if (holder.number == 1 &&
        QString::fromStdString(documents::FindRegisteredXmlFileName(holder.year, holder.number, holder.series,
                                                                    holder.document))
                .compare(QString::fromStdString(core::FileBaseName(path)), Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "the register does not give %s to its invoice\n", path.c_str());
        std::exit(1);
    }
    return einvoice::EInvoiceErrorCount == 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bench_data <new base folder> [years] [clients] [articles] [invoices]\n");
        return 2;
    }
    const std::string base = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    const int years = argc > 2 ? std::atoi(argv[2]) : 10;
    const int clientCount = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int articleCount = argc > 4 ? std::atoi(argv[4]) : 20000;
    const int perYear = argc > 5 ? std::atoi(argv[5]) : 10000;
    const std::string kind = argc > 6 ? argv[6] : "";
    if (kind == "earlier") InvoicesSavedAs = SavedAs::Earlier;
    else if (kind == "unmatched") InvoicesSavedAs = SavedAs::Unmatched;
    else if (!kind.empty()) {
        std::fprintf(stderr, "kind: earlier or unmatched\n");
        return 2;
    }
    // A folder made for measuring needs no save of its own to survive a power cut: each save's syncs are
    // skipped, and the whole folder is put on the disk once at the end.
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
    });
    if (QFileInfo::exists(QString::fromStdString(base + "/Dati"))) {
        std::fprintf(stderr, "%s already holds a data folder\n", base.c_str());
        return 2;
    }
    QDir().mkpath(QString::fromStdString(base));
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    app::WireModules();
    const auto started = Clock::now();

    // The program's first start on the new folder: the initial data, the standard archives, the settings.
    app::SetInstallation(bench::ShareFolder(), base);
    {
        auto* window = new app::TForm1(base + "/make_bench_data");
        // Named here, so the first start asks for no business data (saved with the rest below).
        core::SellerName = "Ferramenta Bench S.r.l.";
        core::SellerVatNumber = "12345670017";
        window->show();
        while (app::MainFirstActivation && !app::QuitRequested) QApplication::processEvents(QEventLoop::AllEvents, 20);
        window->close();
        delete window;
    }
    if (app::QuitRequested) {
        std::fprintf(stderr, "the first start did not complete\n");
        return 1;
    }
    std::printf("first start: %.0f ms\n", Ms(Clock::now() - started));

    core::RunMode = 0;
    bench::OpenProgramDataIn(base);
    core::SellerVatCountry = "IT";
    core::SellerVatNumber = "12345670017";
    core::TransmitterCountry = "IT";
    core::TransmitterTaxId = "12345670017";
    core::SellerName = "Ferramenta Bench S.r.l.";
    core::SellerAddress = "Via Emilia";
    core::SellerStreetNumber = "12";
    core::SellerPostcode = "40121";
    core::SellerTown = "Bologna";
    core::SellerProvince = "BO";
    (void)core::SaveCompanyDataFile();

    Random random;
    auto t = Clock::now();
    if (!FitClientCodeField(*archives::ClientsArchive, clientCount) ||
        !AppendElements(*archives::ClientsArchive, clientCount,
                        [&](RecordBuilder& r, int i) { FillClient(r, i, random); }) ||
        !AppendElements(*archives::ArticlesArchive, articleCount,
                        [&](RecordBuilder& r, int i) { FillArticle(r, i, random); })) {
        std::fprintf(stderr, "the archives could not be written\n");
        return 1;
    }
    if (!ClientCodesAreUnique(*archives::ClientsArchive)) return 1;
    std::printf("archives: %.0f ms\n", Ms(Clock::now() - t));

    const int lastYear = QDate::currentDate().year();
    int documents = 0, einvoices = 0, errors = 0;
    for (int year = lastYear - years + 1; year <= lastYear; ++year) {
        t = Clock::now();
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = year;
        documents::SetCurrentSeries(0);
        documents::LoadCurrentDocParams();
        platform::MakeFolder(core::GetFolderOfPath(documents::DocArchivePath("KEY", false)));
        // The e-invoices are written a thousand at a time, with one sync for each thousand.
        platform::WholeFileBatch batch;
        for (int n = 1; n <= perYear; ++n) {
            if (!SaveInvoice(year, n, perYear, 20, random)) {
                std::fprintf(stderr, "invoice %d/%d could not be saved\n", n, year);
                return 1;
            }
            ++documents;
            if (InvoicesSavedAs != SavedAs::ThisVersion) continue;
            if (BuildEInvoice(batch)) ++einvoices;
            else ++errors;
            if (batch.Count() < 1000 && n < perYear) continue;
            if (const platform::FileResult written = batch.Commit(); !written) {
                std::fprintf(stderr, "%s\n", written.Text().c_str());
                return 1;
            }
        }
        std::printf("year %d: %d invoices and their e-invoices in %.1f s\n", year, perYear, Ms(Clock::now() - t) / 1000);
        std::fflush(stdout);
    }
    app::CloseProgramData();
    platform::SetFileFaultHook({});
    platform::FileSystemSync folderOnDisk;
    if (!folderOnDisk.Watch(base) || !folderOnDisk.Sync()) std::fprintf(stderr, "the folder could not be synced\n");
    std::printf("folder %s: %d clients, %d articles, %d invoices, %d e-invoices (%d with errors), %.0f s\n",
                base.c_str(), clientCount, articleCount, documents, einvoices, errors, Ms(Clock::now() - started) / 1000);
    std::printf("life-cycle records: not written (the life cycle of e-invoices is not part of this build)\n");
    core::SetMessageBackend(nullptr);
    return errors ? 1 : 0;
}
