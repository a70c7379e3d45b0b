// Letters from templates: the merge data of a client, the merge keys by code and by name, keys left
// open across paragraphs, questions, the template extensions of the four binders and the template list.
#include <gtest/gtest.h>

#include <vector>

#include "admin/letters.h"
#include "archives/element_list_fixture.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "support/test_support.h"

namespace {

using namespace admin;

// A letter as a list of paragraphs.
class Paragraphs : public MergeText {
public:
    explicit Paragraphs(std::vector<std::string> lines) : lines(std::move(lines)) {}
    int ParagraphCount() const override { return int(lines.size()); }
    std::string Paragraph(int index) const override { return lines[size_t(index)]; }
    void Replace(int index, int position, int length, const std::string& text) override {
        lines[size_t(index)].replace(size_t(position), size_t(length), text);
    }
    std::vector<std::string> lines;
};

class LettersTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::SetTodayAndFormatVersion(15, 3, 2018);
        testing_support::ShowEveryMessage();
        // A client archive: the company name is field 3, as in an archive whose fields were moved.
        archives::AllocateArchive(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
        testing_support::DefineFields(*archives::ClientsArchive,
                                      {testing_support::FieldSpec("CODICE", 6), testing_support::FieldSpec("Citta", 20),
                                       testing_support::FieldSpec("Ragione Sociale", 30),
                                       testing_support::FieldSpec("Partita IVA", 11)});
        client = testing_support::AddElement(
            *archives::ClientsArchive, 1,
            testing_support::MakeRecord(*archives::ClientsArchive, {"000001", "Pavia", "Rossi | Figli Srl", "0123"}));
        core::SignatureLine1 = "Il titolare";
        core::CompanyHeaderLines[1] = "Studio Bianchi";
        core::CompanyHeaderLines[3] = "Via Roma 1";
        PrepareMergeData(*archives::ClientsArchive, client, "20/03/2018", 1234);
    }
    void TearDown() override {
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& m : messages.shown) out.push_back(m.text);
        return out;
    }
    static std::vector<std::string> Merge(std::vector<std::string> lines) {
        Paragraphs letter(std::move(lines));
        EXPECT_TRUE(ReplaceMergeKeys(letter, [] { return true; }));
        return letter.lines;
    }

    archives::PuntElem client = nullptr;
};

TEST_F(LettersTest, MergeDataComeFromTheElementTheSettingsAndTheLetter) {
    EXPECT_EQ(MergeFieldNames, "|CODICE|Citta|Ragione Sociale|Partita IVA|");
    // Values are cut at both ends; a "|" inside a value would split the list: it becomes a blank.
    EXPECT_EQ(MergeFieldValues, "|000001|Pavia|Rossi   Figli Srl|0123|");
    EXPECT_EQ(MergeFieldKeyNames, "|CODICE|Citta|Ragione_Sociale|Partita_IVA|");
    EXPECT_EQ(MergeMiscNames, "|Data|Firma 1|Firma 2|Firma 3|");
    EXPECT_EQ(MergeMiscValues, "|20/03/2018|Il titolare|||");
    EXPECT_EQ(LetterProgressive, 1234);
}

TEST_F(LettersTest, KeysByCodeAndByNameInAnyCaseFillFromTheClient) {
    const std::vector<std::string> merged = Merge({
        "Spett.le {{203*Ragione_Sociale}}",   // by name: field 3
        "{{201*ragione_SOCIALE}} - {{202*}}",  // the name wins over the number; no name: the number
        "{{401*Data_Odierna}}, {{403*Data}} n. {{402*Numero_Progressivo}}",
        "{{404*Firma_1}} - {{801*Studio_Nome}} {{803*Studio_riga_3}}",
        "{{412*Anno_Corrente_aaaa}}/{{413*Anno_Corrente_aa}} {{999*x}}fine",
    });
    EXPECT_EQ(merged, (std::vector<std::string>{
                          "Spett.le Rossi   Figli Srl",
                          "Rossi   Figli Srl - Pavia",
                          "15/03/2018, 20/03/2018 n. " + core::IntToTextBlankZero(1234),
                          "Il titolare - Studio Bianchi Via Roma 1",
                          "2018/18 fine",
                      }));
    EXPECT_TRUE(LetterProgressiveUsed);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LettersTest, UnknownFieldNameIsReportedAndTheKeysNumberIsUsed) {
    EXPECT_EQ(Merge({"[{{200*Nome_Inesistente}}]", "[{{202*Provincia}}]"}),
              (std::vector<std::string>{"[]", "[Pavia]"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Errore: Campo \"Nome_Inesistente\" non trovato",
                                                  "Errore: Campo \"Provincia\" non trovato"}));
}

TEST_F(LettersTest, KeyLeftOpenRunsToTheParagraphEndAndTheNextLosesItsClosing) {
    // The key is merged from the first paragraph; the second loses everything up to its braces.
    EXPECT_EQ(Merge({"Data: {{401*Data_", "Odierna}} fine lettera"}),
              (std::vector<std::string>{"Data: 15/03/2018", " fine lettera"}));
    // A next paragraph that opens a key before closing one keeps its text.
    EXPECT_EQ(Merge({"A {{412*Anno", "{{413*x}} e }}"}), (std::vector<std::string>{"A 2018", "18 e }}"}));
    // The open key's name is read as if the paragraph's last two characters were its braces: a field
    // name cut short is not found, and the key's number is used.
    EXPECT_EQ(Merge({"{{203*Ragione_Sociale", "}}."}), (std::vector<std::string>{"Rossi   Figli Srl", "."}));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Errore: Campo \"Ragione_Socia\" non trovato"});
}

TEST_F(LettersTest, ParagraphRulesClosingFirstAndTheLimitOfKeys) {
    // A "}}" before the first "{{" leaves the paragraph as it is.
    EXPECT_EQ(Merge({"}} {{401*x}}"}), std::vector<std::string>{"}} {{401*x}}"});
    // Three code characters that are no number make code 0: the key goes, nothing comes.
    EXPECT_EQ(Merge({"a{{1+2*x}}b"}), std::vector<std::string>{"ab"});
    // At most 300 keys of a paragraph are merged: of 301 the last stays.
    std::string many, years;
    for (int i = 0; i < 301; ++i) many += "{{412*a}}";
    for (int i = 0; i < 300; ++i) years += "2018";
    EXPECT_EQ(Merge({many}), std::vector<std::string>{years + "{{412*a}}"});
}

TEST_F(LettersTest, QuestionKeysAreAskedBeforeTheMerge) {
    Paragraphs letter({"Scadenza: {{301*Data_scadenza}} importo {{302*Importo}}", "{{305*Nota"});
    EXPECT_TRUE(CollectQuestionKeys(letter));
    EXPECT_EQ(QuestionNames[1], "Data_scadenza");
    EXPECT_EQ(QuestionNames[2], "Importo");
    EXPECT_EQ(QuestionNames[5], "Nota");  // a key left open: its name runs to the paragraph's end
    EXPECT_EQ(ResolveMergeKey(303, "", false), "Domanda 3");
    // Refused: the letter keeps its keys.
    EXPECT_FALSE(ReplaceMergeKeys(letter, [] { return false; }));
    EXPECT_EQ(letter.lines[0], "Scadenza: {{301*Data_scadenza}} importo {{302*Importo}}");
    int asked = 0;
    EXPECT_TRUE(ReplaceMergeKeys(letter, [&] {
        ++asked;
        QuestionAnswers[1] = "31/03/2018";
        QuestionAnswers[2] = "100,00";
        return true;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(letter.lines, (std::vector<std::string>{"Scadenza: 31/03/2018 importo 100,00", ""}));
    // Without question keys nothing is asked.
    Paragraphs plain({"{{401*x}}"});
    EXPECT_TRUE(ReplaceMergeKeys(plain, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
}

TEST_F(LettersTest, KeyTextAndNames) {
    EXPECT_EQ(MergeKeyText(203, "Ragione Sociale"), "{{203*Ragione_Sociale}}");
    EXPECT_EQ(ResolveMergeKey(203, "", false), "Ragione Sociale");
    EXPECT_EQ(ResolveMergeKey(205, "", false), "");  // beyond the archive's fields: no item
    EXPECT_EQ(ResolveMergeKey(404, "", false), "Firma 1");
    EXPECT_EQ(ResolveMergeKey(407, "", false), "");
    EXPECT_EQ(ResolveMergeKey(802, "", false), "Studio riga 2");
    EXPECT_EQ(ResolveMergeKey(411, "", false), "Ora Corrente");
    EXPECT_EQ(ResolveMergeKey(500, "", false), "***");
    EXPECT_EQ(ResolveMergeKey(411, "", true).size(), 8u);  // hh:mm:ss
}

TEST_F(LettersTest, TemplateExtensionsOfTheFourBinders) {
    EXPECT_EQ(TemplateExtensionForBinder(0, false), "mlc");
    EXPECT_EQ(TemplateExtensionForBinder(0, true), "mla");
    EXPECT_EQ(TemplateExtensionForBinder(1, false), "m1c");
    EXPECT_EQ(TemplateExtensionForBinder(3, true), "m3a");
    // Every binder's templates are templates: a merged letter never goes back over one of them.
    for (const char* e : {"mlc", "MLA", "m1c", "M2A", "m3c", "m3a"}) EXPECT_TRUE(IsTemplateExtension(e)) << e;
    for (const char* e : {"rtf", "txt", "m4c", "mlx", "mlcx", ""}) EXPECT_FALSE(IsTemplateExtension(e)) << e;
}

TEST_F(LettersTest, FiltersPutLettersOrTemplatesFirst) {
    LetterTemplateExtension = "m2c";
    const LetterFilters letters = LetterFileFilters(false);
    EXPECT_EQ(letters.filter, "Lettere (*.rtf)|*.rtf|Modelli Lettere (*.m2c)|*.m2c");
    EXPECT_EQ(letters.defaultExtension, "rtf");
    const LetterFilters templates = LetterFileFilters(true);
    EXPECT_EQ(templates.filter, "Modelli Lettere (*.m2c)|*.m2c|Lettere (*.rtf)|*.rtf");
    EXPECT_EQ(templates.defaultExtension, "m2c");
}

TEST_F(LettersTest, TemplateListShowsTitlesOfTheBindersExtension) {
    const std::string folder = Base() + "Dati/Archivi/";
    ASSERT_TRUE(platform::MakeFolder(folder));
    for (const char* name : {"lettera di sollecito.mlc", "AUGURI.MLC", "listino.mla", "sollecito clienti.m1c"})
        ASSERT_TRUE(platform::SaveWholeFile(folder + name, "{\\rtf1 }"));
    EXPECT_EQ(ListLetterTemplates(folder, "mlc", ""), (std::vector<std::string>{"Auguri", "Lettera di Sollecito"}));
    EXPECT_EQ(ListLetterTemplates(folder, "mlc", " SOLL "), std::vector<std::string>{"Lettera di Sollecito"});
    EXPECT_EQ(ListLetterTemplates(folder, "m1c", ""), std::vector<std::string>{"Sollecito Clienti"});
    EXPECT_EQ(ListLetterTemplates(folder, "mla", "x"), std::vector<std::string>{});
    EXPECT_EQ(LetterTemplatePath(folder, "Auguri", "mlc"), folder + "AUGURI.MLC");
}

}  // namespace
