// The business settings window driven offscreen: the letterhead and every e-invoice sender field show
// their company-data line and write it back; the fiscal regime codes; the check of Italian fiscal codes;
// the logos with their saved copies; the pages, the companies and the rights.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <map>

#include "admin/settings_rules.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_calcdate.h"
#include "admin/ui/tform_sysazi.h"
#include "archives/code_checks.h"
#include "core/settings_save.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "einvoice/fatturapa_builder.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "support/info_pages.h"
#include "support/test_support.h"

using admin::TFormSysAzi;

namespace {

class BusinessSettingsWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The archive folder is created before any of the saves below run.
        platform::MakeFolder(core::ResolveFolder(".Archivi"));
        core::SetDefaultSystemSettings();
        core::SetDefaultLastValues();
        core::ResetCompanies();
        core::CashVatEnabled = true;  // a feature the window does not show
        // The cash VAT flag is saved before the snapshot, so settingsBefore holds it; the first
        // test then proves that OK in the window keeps a setting the window never shows.
        ASSERT_TRUE(core::SaveSystemSettings());
        ASSERT_TRUE(core::SaveLastValues());
        ASSERT_TRUE(core::SaveSharedLastValues());
        // The company data file is written before the snapshot, so companyBefore has a line for
        // every field and CompanyChanges reports only what a window opening altered.
        ASSERT_TRUE(core::WriteCompanyDataFile(core::GetCompanyDataFilePath(), true));
        // Read results are not checked; an unreadable file would leave the snapshot empty and
        // every line would then count as changed.
        platform::ReadTextLines(core::GetCompanyDataFilePath(), companyBefore);
        platform::ReadTextLines(core::BuildSystemFolderPath("tbSys.dat"), settingsBefore);
    }
    // Every hook and global a test may set is cleared here, because the drivers and the company
    // entry stub capture locals of a test that has ended and must not run in the next one.
    void TearDown() override {
        admin::SetSysAziTestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        core::CompanyEntryWindow = nullptr;
        core::AccessControlEnabled = false;
        core::ResetUsersState();
        core::ResetCompanies();
        BaseFolderTest::TearDown();
    }
    static std::vector<std::string> CompanyLines() {
        std::vector<std::string> lines;
        platform::ReadTextLines(core::GetCompanyDataFilePath(), lines);
        return lines;
    }
    std::map<int, std::string> CompanyChanges() const {
        const std::vector<std::string> after = CompanyLines();
        std::map<int, std::string> changed;
        // The loop runs to the longer of the two files, so both lines that were dropped and lines
        // that were added are caught.
        for (size_t i = 0; i < std::max(after.size(), companyBefore.size()); ++i) {
            const std::string a = i < after.size() ? after[i] : "<missing>";
            if (i >= companyBefore.size() || companyBefore[i] != a) changed[int(i) + 1] = a;
        }
        return changed;
    }
    // The tests write logos through this path and read them back as "Dati/Archivi/<name>", so the
    // two must name the same file.
    std::string LogoPath(const std::string& name) const { return core::BuildPath(core::ServerFolder, name); }
    std::vector<std::string> companyBefore;
    std::vector<std::string> settingsBefore;
};

// findChild searches all descendants by object name. A missing widget is recorded as a failure
// that names it, and the result, which may then be null, is still returned to the caller.
template <typename T>
T* Find(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks the named button and returns the dialog's result() as it stands after the click. The
// drivers hand that value back as their own return value.
int Click(TFormSysAzi& w, const char* button) {
    Find<QPushButton>(w, button)->click();
    return w.result();
}

// The box is clicked rather than set, so the window's click handlers run as they would for a user.
// A box already in the wanted state is left alone, because a click would turn it back.
void SetChecked(QCheckBox* box, bool on) {
    if (box->isChecked() != on) box->click();
}

// Typing into a field and leaving it with Return, as a user does.
void TypeAndLeave(QLineEdit* edit, const std::string& text) {
    // setText alone emits no editingFinished; the Return key does. That is when the window's
    // checks run in these tests, so the field needs the focus first.
    edit->setFocus();
    edit->setText(platform::ToQt(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

// One row of the round-trip table. A line of 0 means the control has no company data line of its
// own to compare, as for CheckBox_AltriTra.
struct FieldCase {
    const char* control;
    const char* value;  // a text, or "1"/"0" for a box, or an item index for a list
    int line;           // of the company data file
    const char* stored;
};

// Every control is set from this table, then the saved lines and the reopened window are compared
// against it. Ed_Cit2 holds a byte above 127, so the round trip through ToQt, the file and back is
// exercised. Cb_RegFis2 and Cb_SocRea2 take item indexes.
const FieldCase kFieldCases[] = {
    {"Edit15", "Rossi Forniture Srl", 2, "Rossi Forniture Srl"},
    {"Edit16", "Via Po 3 - Torino", 3, "Via Po 3 - Torino"},
    {"Edit23", "Tel. 011 123456", 9, "Tel. 011 123456"},
    {"Ed_IT1", "IT", 66, "IT"},
    {"Ed_Piva1", "07643520567", 77, "07643520567"},
    {"CheckBox_AltriTra", "1", 0, ""},
    {"Ed_Tel1", "0111234567", 86, "0111234567"},
    {"Ed_Email1", "invii@rossi.it", 59, "invii@rossi.it"},
    {"Ed_Piva2", "07643520567", 78, "07643520567"},
    {"Ed_CodFisc2", "RSSMRA85T10A562S", 54, "RSSMRA85T10A562S"},
    {"Ed_RagSoc2", "Rossi Forniture Srl", 83, "Rossi Forniture Srl"},
    {"CheckBox_Fis2", "1", 44, "1"},
    {"Ed_Nome2", "Mario", 71, "Mario"},
    {"Ed_Cogn2", "Rossi", 56, "Rossi"},
    {"Cb_RegFis2", "18", 39, "18"},
    {"Ed_Ind2", "Via Po", 64, "Via Po"},
    {"Ed_NumCiv2", "3", 74, "3"},
    {"Ed_Cap2", "10123", 49, "10123"},
    {"Ed_Cit2", "Citt\xE0 di Castello", 52, "Citt\xE0 di Castello"},
    {"Ed_Prov2", "PG", 80, "PG"},
    {"Ed_Naz2", "IT", 69, "IT"},
    {"CheckBox_VisDatAgg", "1", 47, "1"},
    {"Ed_Albo2", "Ingegneri", 48, "Ingegneri"},
    {"Ed_ProvAlbo2", "TO", 81, "TO"},
    {"Ed_NumAlbo2", "1234", 73, "1234"},
    {"Ed_DataAlbo2", "12/05/2010", 58, "12/05/2010"},
    {"Ed_Tit2", "Ing.", 88, "Ing."},
    {"Ed_Eori2", "IT07643520567", 61, "IT07643520567"},
    {"Ed_Tel2", "011765432", 87, "011765432"},
    {"Ed_Fax2", "011765433", 63, "011765433"},
    {"Ed_Email2", "rossi@pec.it", 60, "rossi@pec.it"},
    {"Ed_RifAmm2", "AMM01", 85, "AMM01"},
    {"CheckBox_NonRes_121", "1", 42, "1"},
    {"Ed_IndNr2", "Via Roma", 65, "Via Roma"},
    {"Ed_NumCivNr2", "1", 75, "1"},
    {"Ed_CapNr2", "20100", 50, "20100"},
    {"Ed_CitNr2", "Milano", 53, "Milano"},
    {"Ed_ProvNr2", "MI", 82, "MI"},
    {"Ed_NazNr2", "IT", 70, "IT"},
    {"CheckBox_IscrRea_124", "1", 41, "1"},
    {"Ed_UffRea2", "TO", 90, "TO"},
    {"Ed_NumRea2", "987654", 76, "987654"},
    {"Ed_CapRea2", "10.000,00", 51, "10.000,00"},
    {"Cb_SocRea2", "1", 40, "1"},
    {"CheckBox_RapprIt_13", "1", 43, "1"},
    {"Ed_IT3", "IT", 68, "IT"},
    {"Ed_Piva3", "12345670017", 79, "12345670017"},
    {"Ed_CodFisc3", "12345670017", 55, "12345670017"},
    {"Ed_RagSoc3", "Rappresentanze Spa", 84, "Rappresentanze Spa"},
    {"CheckBox_Fis3", "1", 45, "1"},
    {"Ed_Nome3", "Anna", 72, "Anna"},
    {"Ed_Cogn3", "Bianchi", 57, "Bianchi"},
    {"Ed_Tit3", "Dott.", 89, "Dott."},
    {"Ed_Eori3", "IT12345670017", 62, "IT12345670017"},
    {"Ed_Banca2", "Banca del Piemonte", 91, "Banca del Piemonte"},
    {"Ed_Iban2", "IT60X0542811101000000123456", 92, "IT60X0542811101000000123456"},
};

// The type is tried in order: check box, then combo, then line edit. The values are put in with
// setText, so no field check tied to leaving a field runs here.
void Apply(TFormSysAzi& w, const FieldCase& c) {
    const QString value = platform::ToQt(c.value);
    if (auto* box = w.findChild<QCheckBox*>(c.control)) SetChecked(box, value == "1");
    else if (auto* combo = w.findChild<QComboBox*>(c.control)) combo->setCurrentIndex(value.toInt());
    else Find<QLineEdit>(w, c.control)->setText(value);
}

// Mirrors Apply and returns the same encoding, so one table both sets the window and checks it.
std::string Shown(TFormSysAzi& w, const FieldCase& c) {
    if (auto* box = w.findChild<QCheckBox*>(c.control)) return box->isChecked() ? "1" : "0";
    if (auto* combo = w.findChild<QComboBox*>(c.control)) return std::to_string(combo->currentIndex());
    return platform::FromQt(Find<QLineEdit>(w, c.control)->text());
}

}  // namespace

TEST_F(BusinessSettingsWindowTest, EveryFieldWritesItsLineAndShowsItAgain) {
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        // A plain opening starts on the first page.
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1_DtUt);
        for (const FieldCase& c : kFieldCases) Apply(w, c);
        w.RadioButton_c1->click();  // sale prices include VAT
        // OK saves. The first driver only fills the window; everything is checked after
        // ShowBusinessSettings returns.
        return Click(w, "BitBtn_OK");
    });
    admin::ShowBusinessSettings(false, false, false);

    std::map<int, std::string> expected;
    for (const FieldCase& c : kFieldCases) {
        if (c.line > 0) expected[c.line] = c.stored;
    }
    expected[38] = "1";  // a company without an address opens "Non in Liquidazione"
    expected[67] = "IT";  // the seller's blank country was shown, and is stored, as Italy's
    // Whole-map equality, so any other line the save touched fails here.
    EXPECT_EQ(CompanyChanges(), expected);
    // Of the system settings only the price line changed.
    std::vector<std::string> settings;
    platform::ReadTextLines(core::BuildSystemFolderPath("tbSys.dat"), settings);
    // The same line count means no setting was dropped, such as the cash VAT flag saved in SetUp.
    ASSERT_EQ(settings.size(), settingsBefore.size());
    for (size_t i = 0; i < settings.size(); ++i) {
        // Index 3 is the fourth line of tbSys.dat, the one RadioButton_c1 sets to "1". The failure
        // message gives the 1-based line.
        if (i == 3) EXPECT_EQ(settings[i], "1");
        else EXPECT_EQ(settings[i], settingsBefore[i]) << "line " << i + 1;
    }

    // Proves the second driver ran at all; without it, the checks inside could be skipped and the
    // test would still pass.
    bool shown = false;
    admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
        shown = true;
        // Every control shows again the value typed, the line-0 box included, so the window reads
        // back what it wrote.
        for (const FieldCase& c : kFieldCases) EXPECT_EQ(Shown(w, c), c.value) << c.control;
        EXPECT_TRUE(w.RadioButton_c1->isChecked());
        // The chosen price option is shown in bold and the other one is not.
        EXPECT_TRUE(w.RadioButton_c1->font().bold());
        EXPECT_FALSE(w.RadioButton_c1N->font().bold());
        // A person shows first and last name in place of the company name.
        EXPECT_TRUE(w.Ed_RagSoc2->isHidden());
        EXPECT_FALSE(w.Ed_Nome2->isHidden());
        // Cancel, so this second opening writes nothing.
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
    EXPECT_TRUE(shown);
}

// The IBAN is kept as it is sent (upper case, no blanks); a wrong one is told with the reason and kept,
// as a wrong fiscal code is.
TEST_F(BusinessSettingsWindowTest, TheIbanIsCheckedWhenLeftAndKeptAsSent) {
    // The first case is typed in lower case with blanks and is stored upper case without them. The
    // second changes only the check digits. The third is one character short, 26 against 27.
    const struct {
        const char* typed;
        const char* stored;
        const char* error;  // nullptr: none
    } cases[] = {
        {"it60 x054 2811 1010 0000 0123 456", "IT60X0542811101000000123456", nullptr},
        {"IT61X0542811101000000123456", "IT61X0542811101000000123456", "Errore: IBAN errato: le cifre di controllo"},
        {"IT60X054281110100000012345", "IT60X054281110100000012345",
         "Errore: IBAN errato: un IBAN italiano ha 27 caratteri, ne sono stati scritti 26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both the message state and the recorded log are cleared on each pass, so one case's
        // message is not counted for the next.
        core::ResetMessages();
        messages.Clear();
        admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
            // The IBAN field is on the e-invoice page, which is made current before typing.
            w.PageControl1->setCurrentWidget(w.TabSheet2_FtPA);
            TypeAndLeave(w.Ed_Iban2, c.typed);
            // The edit shows the normalised text even when the IBAN is wrong.
            EXPECT_EQ(platform::FromQt(w.Ed_Iban2->text()), c.stored);
            // "IBAN errato" must appear exactly when the case expects an error.
            EXPECT_EQ(messages.Contains("IBAN errato"), c.error != nullptr);
            if (c.error) {
                EXPECT_TRUE(messages.Contains(c.error)) << messages.shown.back().text;
            }
            return Click(w, "BitBtn_OK");
        });
        admin::ShowBusinessSettings(false, false, false);
        // After OK, the seller's IBAN holds the same stored form the field showed.
        EXPECT_EQ(core::SellerIban, c.stored);
    }
}

TEST_F(BusinessSettingsWindowTest, FiscalRegimeIndexIsTheCodeNumberLessOne) {
    // Nineteen regimes. Item i starts with the code RF(i+1), so i = 0 gives "RF01" and i = 18
    // gives "RF19".
    ASSERT_EQ(admin::kFiscalRegimeItems.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        const std::string code = "RF" + core::TwoDigits(i + 1);
        EXPECT_EQ(std::string(admin::kFiscalRegimeItems[size_t(i)]).substr(0, 4), code);
        // The stored index alone selects the code that einvoice::GetFiscalRegimeCode writes.
        core::SellerFiscalRegime = i;
        EXPECT_EQ(einvoice::GetFiscalRegimeCode(), code);
    }
    // Chosen in the window, the forfettario regime is stored as 18 and written as RF19.
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        EXPECT_EQ(w.Cb_RegFis2->count(), 19);
        // Index 18 is the last item, RF19.
        w.Cb_RegFis2->setCurrentIndex(18);
        return Click(w, "BitBtn_OK");
    });
    admin::ShowBusinessSettings(false, false, false);
    EXPECT_EQ(CompanyLines()[38], "18");
    EXPECT_EQ(einvoice::GetFiscalRegimeCode(), "RF19");
}

// A wrong Italian code is told at once, naming the field and what is wrong with it, and kept as typed.
TEST_F(BusinessSettingsWindowTest, WrongItalianFiscalCodeIsReportedAndKept) {
    // The code used as valid below must pass the checker on its own, so a failure in the table
    // points at the window and not at CheckFiscalCode.
    ASSERT_TRUE(archives::CheckFiscalCode("RSSMRA85T10A562S"));
    struct Case {
        const char* country;
        const char* field;
        const char* code;
        const char* error;  // nullptr: none
    };
    // Every error names its field in this fixed form and then gives the reason.
    const std::string vatField = "Errore: Dati Fiscali errati nel campo \"Identificativo Fiscale (P.IVA)\": ";
    const std::string fiscalField = "Errore: Dati Fiscali errati nel campo \"Codice Fiscale\": ";
    const std::string checkDigit = vatField + "l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta";
    const std::string fewDigits = vatField + "una Partita IVA ha 11 cifre, ne sono state scritte 9";
    const std::string checkLetter =
        fiscalField + "l'ultimo carattere (di controllo) del Codice Fiscale dovrebbe essere S";
    const std::string shortCode = fiscalField + "un Codice Fiscale ha 16 caratteri, ne sono stati scritti 15";
    // The cases cover, for a VAT number, a wrong check digit and too few digits (9 of 11), and for
    // a fiscal code, a wrong check letter and too few characters (15 of 16). They also cover valid
    // codes, a foreign country and an empty field, where nothing is told.
    const Case cases[] = {
        {"IT", "Ed_Piva2", "01234567890", checkDigit.c_str()},
        {"IT", "Ed_Piva2", "076435205", fewDigits.c_str()},
        {"IT", "Ed_Piva2", "07643520567", nullptr},
        {"IT", "Ed_CodFisc2", "RSSMRA85T10A562X", checkLetter.c_str()},
        {"IT", "Ed_CodFisc2", "RSSMRA85T10A562", shortCode.c_str()},
        {"IT", "Ed_CodFisc2", "RSSMRA85T10A562S", nullptr},
        {"IT", "Ed_CodFisc2", "07643520567", nullptr},  // a company's fiscal code is its VAT number
        {"DE", "Ed_Piva2", "DE123", nullptr},           // other countries are not checked
        {"IT", "Ed_Piva2", "", nullptr},                // nothing typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.country + " " + c.code);
        core::ResetMessages();
        messages.Clear();
        admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
            w.PageControl1->setCurrentWidget(w.TabSheet2_FtPA);
            // The country is typed first, because whether the code is checked depends on it.
            TypeAndLeave(w.Ed_IT2, c.country);
            auto* edit = Find<QLineEdit>(w, c.field);
            TypeAndLeave(edit, c.code);
            // "Dati Fiscali errati" must appear exactly when an error is expected.
            EXPECT_EQ(messages.Contains("Dati Fiscali errati"), c.error != nullptr);
            if (c.error) {
                EXPECT_TRUE(messages.Contains(c.error)) << messages.shown.back().text;
            }
            // The field still holds the code as typed, valid or not.
            EXPECT_EQ(platform::FromQt(edit->text()), c.code);
            return Click(w, "BitBtn_OK");
        });
        admin::ShowBusinessSettings(false, false, false);
        // The saved value is read from the global that belongs to the field under test.
        const std::string stored = std::string(c.field) == "Ed_Piva2" ? core::SellerVatNumber : core::SellerFiscalCode;
        EXPECT_EQ(stored, c.code);  // kept as typed, wrong or not
    }
    // The representative's and the transmitter's codes are checked against their own country.
    core::ResetMessages();
    messages.Clear();
    admin::SetSysAziTestDriver([this](TFormSysAzi& w) {
        // The representative's box is turned on before its VAT number is typed.
        SetChecked(w.CheckBox_RapprIt_13, true);
        // With the representative's country left as it opens, the wrong check digit is reported.
        TypeAndLeave(w.Ed_Piva3, "01234567890");
        EXPECT_TRUE(messages.Contains("Dati Fiscali errati"));
        core::ResetMessages();
        messages.Clear();
        // The transmitter's country is set to FR, so the same wrong number typed into its VAT
        // field is not checked.
        TypeAndLeave(w.Ed_IT1, "FR");
        TypeAndLeave(w.Ed_Piva1, "01234567890");
        EXPECT_FALSE(messages.Contains("Dati Fiscali errati"));
        // Cancel; only the messages matter here.
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
}

TEST_F(BusinessSettingsWindowTest, ImportedLogoIsWrittenAsBitmapAndTheOldOneKept) {
    // A 10x10 red logo is stored first, and its exact bytes are kept for byte-for-byte comparison
    // later.
    QImage old(10, 10, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(platform::ToQtPath(LogoPath("Logo1.bmp")), "BMP"));
    const std::string oldBytes = ReadFile("Dati/Archivi/Logo1.bmp");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The picture to import is a 40x20 blue PNG whose file name contains a blank.
    ASSERT_TRUE(picture.save(platform::ToQtPath(Base() + "logo nuovo.png"), "PNG"));
    std::string dialogTitle;
    // Replaces the file dialog. It must be an open dialog whose filter offers PNG, its title is
    // kept for a later check, and it always returns the new picture.
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string&, const std::string& filter) {
        EXPECT_FALSE(save);
        EXPECT_NE(filter.find("*.png"), std::string::npos);
        dialogTitle = title;
        return Base() + "logo nuovo.png";
    });

    // "Annulla" after importing leaves both files as they were.
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        // JvXPButton1 imports into logo 0, which now shows the new size.
        w.JvXPButton1->click();
        EXPECT_EQ(w.Logo(0).size(), QSize(40, 20));
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
    EXPECT_EQ(dialogTitle, "Selezionare il proprio logo da inserire");
    // Annulla after an import leaves the stored file byte for byte as it was and makes no saved
    // copy.
    EXPECT_EQ(ReadFile("Dati/Archivi/Logo1.bmp"), oldBytes);
    EXPECT_FALSE(Exists("Dati/Archivi/Logo1sav.bmp"));

    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        EXPECT_EQ(w.Logo(0).size(), QSize(10, 10));  // the stored logo is shown
        w.JvXPButton1->click();
        // Importing again and pressing OK stores it.
        return Click(w, "BitBtn_OK");
    });
    admin::ShowBusinessSettings(false, false, false);
    const std::string written = ReadFile("Dati/Archivi/Logo1.bmp");
    ASSERT_GE(written.size(), 2u);
    // "BM" is the BMP file signature, so the PNG was converted and not copied.
    EXPECT_EQ(written.substr(0, 2), "BM");
    const QImage stored(platform::ToQtPath(LogoPath("Logo1.bmp")));
    EXPECT_EQ(stored.size(), QSize(40, 20));
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(Qt::blue));
    // The picture replaced on OK is kept byte for byte as Logo1sav.bmp.
    EXPECT_EQ(ReadFile("Dati/Archivi/Logo1sav.bmp"), oldBytes);
    EXPECT_FALSE(Exists("Dati/Archivi/Logo1-f.bmp"));  // the watermark was not touched
}

TEST_F(BusinessSettingsWindowTest, NoLogoWritesAnEmptyPictureAndPastedPicturesAreTaken) {
    QImage old(12, 8, QImage::Format_RGB32);
    old.fill(Qt::green);
    // A 12x8 green watermark is stored first.
    ASSERT_TRUE(old.save(platform::ToQtPath(LogoPath("Logo1-f.bmp")), "BMP"));
    const std::string oldBytes = ReadFile("Dati/Archivi/Logo1-f.bmp");
    admin::SetSysAziTestDriver([this](TFormSysAzi& w) {
        // An empty clipboard, so the first paste finds no image.
        QApplication::clipboard()->clear();
        // JvXPButton7 pastes into logo 0. Without an image, the incompatibility message is shown
        // and nothing is taken.
        w.JvXPButton7->click();
        EXPECT_TRUE(messages.Contains("L\x92immagine contenuta negli appunti non \xE8 compatibile"));
        QImage pasted(30, 30, QImage::Format_RGB32);
        pasted.fill(Qt::yellow);
        QApplication::clipboard()->setImage(pasted);
        w.JvXPButton7->click();
        // With a 30x30 image on the clipboard, the paste takes it.
        EXPECT_EQ(w.Logo(0).size(), QSize(30, 30));
        w.JvXPButton12->click();  // "Nessuno" on the watermark
        return Click(w, "BitBtn_OK");
    });
    admin::ShowBusinessSettings(false, false, false);
    const QImage letterhead(platform::ToQtPath(LogoPath("Logo1.bmp")));
    EXPECT_EQ(letterhead.pixelColor(1, 1), QColor(Qt::yellow));
    // There was no stored letterhead to keep.
    EXPECT_FALSE(Exists("Dati/Archivi/Logo1sav.bmp"));  // there was no logo to keep
    const QImage watermark(platform::ToQtPath(LogoPath("Logo1-f.bmp")));
    // "Nessuno" writes a picture of the old size filled with white, and the old watermark moves to
    // Logo1-fsav.bmp.
    EXPECT_EQ(watermark.size(), QSize(12, 8));
    EXPECT_EQ(watermark.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(ReadFile("Dati/Archivi/Logo1-fsav.bmp"), oldBytes);
}

TEST_F(BusinessSettingsWindowTest, LiquidationIsConfirmedAndABlankCompanyOpensWithoutShareholders) {
    // The answers are queued for questions: the first question asked is answered No.
    messages.answers = {core::AnswerNo};
    admin::SetSysAziTestDriver([this](TFormSysAzi& w) {
        // A blank company opens with shareholders "Vuoto" and "Non in Liquidazione".
        EXPECT_EQ(w.Cb_SocRea2->currentText(), "       Vuoto");
        EXPECT_EQ(w.Cb_LiqRea2->currentText(), "LN   Non in Liquidazione");
        // An address is given and item 0 is chosen, which makes OK ask for confirmation of the
        // liquidation state.
        w.Ed_Ind2->setText("Via Po");
        w.Cb_LiqRea2->setCurrentIndex(0);
        // The result is taken first, so the question asked during the click is already recorded
        // when the messages are checked.
        const int result = Click(w, "BitBtn_OK");
        EXPECT_TRUE(messages.Contains("Confermi lo stato di liquidazione dell\x92" "Azienda"));
        return result;
    });
    admin::ShowBusinessSettings(false, false, false);
    EXPECT_EQ(core::SellerLiquidationState, 1);
    EXPECT_EQ(CompanyLines()[37], "1");

    // With an address the stored codes are shown as they are.
    core::SellerShareholders = 1;
    core::SellerLiquidationState = 0;
    // The address saved above is still set, so these codes are kept as they are.
    admin::PrepareCompanyCodesForEditing();
    EXPECT_EQ(core::SellerShareholders, 1);
    EXPECT_EQ(core::SellerLiquidationState, 0);
}

// Clicking through the pages, "Avanti" stays under the pointer: on the first page, with "Indietro"
// hidden, it used to take the place of "Indietro" and move when the second page showed it again.
TEST_F(BusinessSettingsWindowTest, ThePageButtonsKeepTheirPlaces) {
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        // The window is shown and its layout activated, so the widgets have real positions; mapTo
        // gives each button's top-left corner within the window.
        w.show();
        w.layout()->activate();
        const QPoint next = w.BitBtn_Avanti->mapTo(&w, QPoint());
        const QPoint back = w.BitBtn_Indietro->mapTo(&w, QPoint());
        EXPECT_TRUE(w.BitBtn_Indietro->isHidden());
        // The hidden "Indietro" still has its own place, distinct from "Avanti".
        EXPECT_NE(next, back);
        w.BitBtn_Avanti->click();
        w.layout()->activate();
        EXPECT_FALSE(w.BitBtn_Indietro->isHidden());
        // After moving to page 2, both buttons are where they were on page 1.
        EXPECT_EQ(w.BitBtn_Avanti->mapTo(&w, QPoint()), next);
        EXPECT_EQ(w.BitBtn_Indietro->mapTo(&w, QPoint()), back);
        // On the last page "Avanti" is hidden and "Indietro" stays where it was.
        w.PageControl1->setCurrentWidget(w.TabSheet7_Aziende);
        // The layout is activated again after the page change, before positions are read.
        w.layout()->activate();
        EXPECT_TRUE(w.BitBtn_Avanti->isHidden());
        EXPECT_EQ(w.BitBtn_Indietro->mapTo(&w, QPoint()), back);
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
}

TEST_F(BusinessSettingsWindowTest, PagesAndTheSenderPageAlone) {
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        EXPECT_TRUE(w.BitBtn_Indietro->isHidden());
        // "Avanti" moves from the first page to the e-invoice sender page.
        w.BitBtn_Avanti->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2_FtPA);
        EXPECT_FALSE(w.BitBtn_Indietro->isHidden());
        EXPECT_EQ(w.Ed_IT2->text(), "IT");  // a blank country shows as Italy
        w.PageControl1->setCurrentWidget(w.TabSheet7_Aziende);
        // The last page hides "Avanti".
        EXPECT_TRUE(w.BitBtn_Avanti->isHidden());
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);

    // The third argument, true, opens the sender page only.
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        // Exactly one tab is visible, the sender page.
        for (int i = 0; i < w.PageControl1->count(); ++i)
            EXPECT_EQ(w.PageControl1->isTabVisible(i), w.PageControl1->widget(i) == w.TabSheet2_FtPA) << i;
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2_FtPA);
        // With a single page, neither navigation button is shown.
        EXPECT_TRUE(w.BitBtn_Indietro->isHidden());
        EXPECT_TRUE(w.BitBtn_Avanti->isHidden());
        w.Ed_Piva2->setText("07643520567");
        return Click(w, "BitBtn_OK");
    });
    admin::ShowBusinessSettings(false, false, true);
    EXPECT_EQ(CompanyLines()[77], "07643520567");
    EXPECT_TRUE(core::FileExistsAt(core::GetCompanyListPath()));

    // The reserved argument, and the start-up request on a workstation that is not the server, open nothing.
    bool opened = false;
    admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
        opened = true;
        return Click(w, "BitBtn_Annulla");
    });
    // Neither call may reach the driver, so opened stays false.
    admin::ShowBusinessSettings(false, true, false);
    core::MultiWorkstationEnabled = true;
    // The start-up request is made on a multi-workstation setup from a workstation that is not the
    // server.
    core::IsServerWorkstation = false;
    admin::ShowBusinessSettings(true, false, false);
    EXPECT_FALSE(opened);
}

TEST_F(BusinessSettingsWindowTest, RegisterDateButtonPicksTheDateOnTheCalendar) {
    // The picker opens on the field's date; a picked day replaces it, "Cancella data" empties it, the close
    // box keeps it.
    struct Case {
        const char* what;
        std::function<int(admin::TFormCalcDate&)> act;
        const char* expected;
    } cases[] = {
        {"a day picked",
         [](admin::TFormCalcDate& w) {
             w.ClickDay(1, 2);  // Wednesday 1 May 2019
             // BitBtn2, labelled "Riporta data", carries the picked day back to the field.
             w.BitBtn2->click();
             return int(QDialog::Accepted);
         },
         "01/05/2019"},
        {"Cancella data",
         [](admin::TFormCalcDate& w) {
             w.Button_Canc->click();
             return int(QDialog::Accepted);
         },
         ""},
        {"the close box", [](admin::TFormCalcDate& w) { return w.reject(), int(QDialog::Rejected); }, "05/05/2019"},
    };
    for (const Case& c : cases) {
        std::string opened;
        // The picker's driver records the date it opened on and checks the button label before
        // acting.
        admin::SetCalcDateTestDriver([&](admin::TFormCalcDate& w) {
            opened = platform::FromQt(w.Panel3->text());
            EXPECT_EQ(platform::FromQt(w.BitBtn2->text()), "Riporta data") << c.what;
            return c.act(w);
        });
        std::string shown;
        admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
            // The field is filled before SpeedButton2 opens the picker, so the picker starts on
            // this date.
            w.Ed_DataAlbo2->setText("05/05/2019");
            w.SpeedButton2->click();
            shown = platform::FromQt(w.Ed_DataAlbo2->text());
            // Annulla, so no case saves anything that could affect the next one.
            return Click(w, "BitBtn_Annulla");
        });
        admin::ShowBusinessSettings(false, false, false);
        EXPECT_EQ(opened, "05/05/2019") << c.what;
        EXPECT_EQ(shown, c.expected) << c.what;
    }
}

TEST_F(BusinessSettingsWindowTest, AUserWhoMayOnlyLookCannotSave) {
    // User slot 2 is given a name, a rights string and the active flag, and access control is
    // turned on for that user's session.
    core::UserNames[2] = "PAOLO";
    core::UserRights[2] = "LLLNLL";
    core::UserActive[2] = true;
    core::AccessControlEnabled = true;
    core::SessionUserName = "PAOLO";
    bool opened = false;
    admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
        opened = true;
        w.Edit15->setText("Da non salvare");
        // OK does not accept the window, and the refusal names the "Parametri" access.
        EXPECT_NE(Click(w, "BitBtn_OK"), QDialog::Accepted);
        EXPECT_TRUE(messages.Contains("Accesso \"Parametri\" non autorizzato"));
        // Cancel is what closes it.
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(CompanyChanges().empty());
    EXPECT_TRUE(core::CompanyHeaderLines[1].empty());
    EXPECT_FALSE(core::FileExistsAt(core::GetCompanyListPath()));
}

TEST_F(BusinessSettingsWindowTest, NewCompanyJoinsTheListAndTheCurrentOneTakesTheBusinessName) {
    std::vector<std::string> asked;
    // Replaces the company entry window. It records the name, folder and active flag it was given
    // and answers with a new inactive company with a blank folder.
    core::CompanyEntryWindow = [&](const std::string& name, const std::string& folder, bool active) {
        asked.push_back(name + "|" + folder + "|" + (active ? "1" : "0"));
        core::EditedCompanyName = "Seconda Srl";
        core::EditedCompanyFolder = "";
        core::EditedCompanyActive = false;
        return true;
    };
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        w.Ed_RagSoc2->setText("Rossi Forniture Srl");
        w.PageControl1->setCurrentWidget(w.TabSheet7_Aziende);
        // Two rows before the new company is added.
        EXPECT_EQ(w.StringGrid1->rowCount(), 2);
        w.Button_NuovaAzienda->click();
        EXPECT_EQ(w.StringGrid1->rowCount(), 3);
        // The new row shows number 2 and "N" in column 2, because it came back inactive.
        EXPECT_EQ(core::GridCell(w.StringGrid1, 2, 0), "2");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 2, 2), "N");
        EXPECT_FALSE(w.CheckBox2c->isChecked());
        EXPECT_FALSE(w.Label_NonAttiva->isHidden());
        // Ticking the box makes the company active, and its "N" is cleared.
        w.CheckBox2c->click();  // active again
        EXPECT_EQ(core::GridCell(w.StringGrid1, 2, 2), "");
        return Click(w, "BitBtn_OK");
    });
    admin::ShowBusinessSettings(false, false, false);
    // Asked once, with an empty name, an empty folder and active set.
    EXPECT_EQ(asked, (std::vector<std::string>{"||1"}));
    // The blank folder ended up as Dati/Archivi_01 with an Xml folder inside.
    EXPECT_TRUE(Exists("Dati/Archivi_01/Xml"));
    std::vector<core::CompanyEntry> companies;
    ASSERT_TRUE(core::ReadCompanyList(companies));
    ASSERT_EQ(companies.size(), 2u);
    // The current company took its name from the business name typed into Ed_RagSoc2.
    EXPECT_EQ(companies[0].name, "Rossi Forniture Srl");
    EXPECT_EQ(companies[1].name, "Seconda Srl");
    EXPECT_EQ(core::CurrentCompanyName, "Rossi Forniture Srl");
    // Reloading the company parameters from disk keeps that name.
    core::LoadCompanyParams();
    EXPECT_EQ(core::CurrentCompanyName, "Rossi Forniture Srl");

    // A second company of the same name is reported.
    core::ResetMessages();
    messages.Clear();
    // The same name in other letter case is still reported as a duplicate, even with a different
    // folder and the active flag set.
    core::CompanyEntryWindow = [](const std::string&, const std::string&, bool) {
        core::EditedCompanyName = "seconda srl";
        core::EditedCompanyFolder = ".Altrove";
        core::EditedCompanyActive = true;
        return true;
    };
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        w.Button_NuovaAzienda->click();
        // Cancel; the duplicate message was given during the click.
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
    EXPECT_TRUE(messages.Contains("Azienda duplicata"));

    // A name typed into the grid's own editor and confirmed with Enter is compared with the others.
    core::ResetMessages();
    messages.Clear();
    admin::SetSysAziTestDriver([this](TFormSysAzi& w) {
        w.PageControl1->setCurrentWidget(w.TabSheet7_Aziende);
        // Cell (1, 1) holds a company name; editItem opens the grid's own editor on it.
        w.StringGrid1->setCurrentCell(1, 1);
        w.StringGrid1->editItem(w.StringGrid1->item(1, 1));
        // The open editor is the index widget of that cell.
        auto* editor = qobject_cast<QLineEdit*>(w.StringGrid1->indexWidget(w.StringGrid1->model()->index(1, 1)));
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->clear();
            // Typed in capitals, so the name matches "Seconda Srl" only when letter case is
            // ignored.
            QTest::keyClicks(editor, "SECONDA SRL");
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // Enter put the name into its cell and closed the editor before the names were compared.
        EXPECT_TRUE(messages.Contains("Azienda duplicata \"SECONDA SRL\""));
        // The typed name is kept in its cell even though it is a duplicate.
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 1), "SECONDA SRL");
        EXPECT_EQ(w.StringGrid1->indexWidget(w.StringGrid1->model()->index(1, 1)), nullptr);
        // After Enter, the current cell moves down to row 2.
        EXPECT_EQ(w.StringGrid1->currentRow(), 2);
        return Click(w, "BitBtn_Annulla");
    });
    admin::ShowBusinessSettings(false, false, false);
}

// The logo save fails at each step of its writes in turn (a full disk, a torn write, a failed rename):
// the logo and its saved copy are always whole, the old picture or the new one.
TEST_F(BusinessSettingsWindowTest, LogoSaveThatFailsAtAnyStepKeepsBothPicturesWhole) {
    QImage old(10, 10, QImage::Format_RGB32);
    old.fill(Qt::red);
    QImage newer(64, 32, QImage::Format_RGB32);
    newer.fill(Qt::blue);
    // Before each attempt, both the logo and its saved copy hold the old picture.
    auto reset = [&] {
        ASSERT_TRUE(old.save(platform::ToQtPath(LogoPath("Logo1.bmp")), "BMP"));
        ASSERT_TRUE(old.save(platform::ToQtPath(LogoPath("Logo1sav.bmp")), "BMP"));
    };
    reset();
    const std::string oldBytes = ReadFile("Dati/Archivi/Logo1.bmp");
    int points = 0;
    // A first run with no faults counts how many fault points a logo save passes through.
    platform::SetFileFaultHook([&](const platform::FileFaultPoint&) {
        ++points;
        return platform::FileFault::None;
    });
    ASSERT_TRUE(admin::SaveLogoPicture(newer, "Logo1"));
    platform::SetFileFaultHook({});
    const std::string newBytes = ReadFile("Dati/Archivi/Logo1.bmp");
    ASSERT_NE(newBytes, oldBytes);
    // More than two points, so the loop covers several writes.
    ASSERT_GT(points, 2);
    // Each point is made to fail in turn, once as a plain failure and once as a torn write.
    for (platform::FileFault fault : {platform::FileFault::Fail, platform::FileFault::Torn}) {
        for (int n = 1; n <= points; ++n) {
            SCOPED_TRACE("fault at point " + std::to_string(n));
            reset();
            core::ResetMessages();
            messages.Clear();
            int seen = 0;
            platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
                // Only the n-th point faults.
                if (++seen != n) return platform::FileFault::None;
                // A torn fault makes sense only for a write step; at any other step it becomes a
                // plain failure.
                return fault == platform::FileFault::Torn && p.step != platform::FileStep::Write
                           ? platform::FileFault::Fail
                           : fault;
            });
            const bool saved = admin::SaveLogoPicture(newer, "Logo1");
            platform::SetFileFaultHook({});
            // Told, or mended (a rename tried again): the two pictures are replaced together or not at all. A
            // failure after the note is told as left to the next start, which then puts the new picture in place.
            const bool left = messages.Contains("completato al prossimo avvio");
            // SaveLogoPicture returns true exactly when neither a failure message nor a deferral
            // note was shown.
            EXPECT_EQ(saved, !messages.Contains("Logo non salvato: ") && !left)
                << (messages.shown.empty() ? std::string("nessun messaggio") : messages.shown.back().text);
            const std::string logo = ReadFile("Dati/Archivi/Logo1.bmp");
            // Whichever way it went, the logo is whole: either the old bytes or the new ones.
            EXPECT_TRUE(logo == oldBytes || logo == newBytes);
            // The saved copy always ends up holding the old picture.
            EXPECT_EQ(ReadFile("Dati/Archivi/Logo1sav.bmp"), oldBytes);
            // Runs what the next start runs for an interrupted save.
            core::FinishInterruptedSettingsSave();
            // Afterwards the logo is the new picture exactly when it already was, or when the save
            // had been left to this step.
            EXPECT_EQ(ReadFile("Dati/Archivi/Logo1.bmp") == newBytes, logo == newBytes || left);
        }
    }
}

// Each way in opens on its page with the focus in the first field to fill there, so the keys typed at once
// are not lost: "Riga 1" from the menu, the seller's VAT number at the first start and from the e-invoice
// window (the transmitter's code, the first field, holds the country already filled in).
TEST_F(BusinessSettingsWindowTest, EachWayInFocusesTheFirstFieldToFillOfItsPage) {
    struct Case {
        // Each case pairs the two opening flags with the page and the field that should have the
        // focus.
        bool senderPageOnly, startOnSenderPage;
        const char* page;
        const char* field;
    };
    // The cases are, in order, opening from the menu, the first start and the e-invoice window.
    for (const Case& c :
         {Case{false, false, "TabSheet1_DtUt", "Edit15"}, Case{false, true, "TabSheet2_FtPA", "Ed_Piva1"},
          Case{true, false, "TabSheet2_FtPA", "Ed_Piva1"}}) {
        SCOPED_TRACE(c.field);
        std::string page, field;
        admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
            // The window is shown so the focus is given; the driver then rejects it without
            // saving.
            w.show();
            page = w.PageControl1->currentWidget()->objectName().toStdString();
            field = w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "";
            return int(QDialog::Rejected);
        });
        // The fourth argument starts on the sender page while all pages stay available.
        admin::ShowBusinessSettings(false, false, c.senderPageOnly, c.startOnSenderPage);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(field, c.field);
    }
}

// Opened on the sender page, the pane explains the field the caret is in (the trasmittente's fiscal code),
// as the mouse over that field would, not the page's first field.
TEST_F(BusinessSettingsWindowTest, ThePaneExplainsTheFieldTheCaretStartsIn) {
    for (bool senderPageOnly : {false, true}) {
        SCOPED_TRACE(senderPageOnly);
        std::string shown, expected, field;
        admin::SetSysAziTestDriver([&](TFormSysAzi& w) {
            w.show();
            field = w.focusWidget() ? w.focusWidget()->objectName().toStdString() : std::string();
            // PaneTextOnEntering gives the text the pane would show on entering the focused
            // widget; it is compared with what the pane shows at once.
            shown = w.RichEdit1->toPlainText().toStdString();
            expected = testing_support::PaneTextOnEntering(w.focusWidget(), w.RichEdit1).toStdString();
            return int(QDialog::Rejected);
        });
        // Both ways onto the sender page are tried: that page alone, and the full window started
        // on it.
        admin::ShowBusinessSettings(false, false, senderPageOnly, !senderPageOnly);
        EXPECT_EQ(field, "Ed_Piva1");
        // Must not be empty, so the comparison means something.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(shown, expected);
    }
}

// Every page the information pane asks for, on every page of the window and over every control, is one
// the program ships (business settings "FormDatSys", e-invoice sender "FormDocXml_M").
TEST_F(BusinessSettingsWindowTest, EveryInformationPageThePaneAsksForIsShipped) {
    // The recorder collects the information page names asked for while it exists.
    testing_support::HelpPageRecorder pages;
    admin::SetSysAziTestDriver([](TFormSysAzi& w) {
        w.show();
        // Visits the window's pages and controls so the pane asks for each of its pages.
        testing_support::WalkInfoPanes(w);
        return int(QDialog::Rejected);
    });
    admin::ShowBusinessSettings(false, false, false);
    // rfind(prefix, 0) == 0 is true when a name starts with the prefix.
    const auto asked = [&pages](const std::string& prefix) {
        return std::any_of(pages.names.begin(), pages.names.end(),
                           [&prefix](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(asked("FormDatSys"));
    EXPECT_TRUE(asked("FormDocXml_M"));
    // Missing() must return an empty string, meaning no page asked for is absent.
    EXPECT_EQ(pages.Missing(), "");
}
