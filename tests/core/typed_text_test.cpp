// Text typed into a window on its way into a record: letters the code page lacks written as their Latin
// letters and told, a character with no Latin form or one the record keeps for itself ("~") refused or
// taken out and told, naming the field; a text of several lines taken the same way, line by line.
#include "core/typed_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

using namespace core;

namespace {

struct TypedCase {
    const char* name;
    const char* typed;  // UTF-8
    RefusedCharacters refused;
    const char* reserved;
    bool accepted;
    std::string text;    // what the record receives
    std::string notice;  // what the user is told
    TextRule rule = TextRule::CodePage;
};

const std::string kField = "Campo \"Descrizione\": ";
const std::string kLatin = "l'archivio non pu\xF2 contenere alcune lettere, scritte con la lettera latina semplice: ";
const std::string kRefused = ": il testo non \xE8 stato accettato, scriverlo senza";
// A field of the e-invoice that takes basic Latin only: a unit of measure, a reference.
const std::string kBasic = "la fattura elettronica non ammette in questo campo";

}  // namespace

TEST(TypedText, LettersAreWrittenAsLatinLettersAndWhatTheRecordCannotHoldIsRefusedNamingTheField) {
    const TypedCase cases[] = {
        {"code page text", "Caff\xC3\xA8 40~60", RefusedCharacters::RefuseText, "", true, "Caff\xE8 40~60", ""},
        {"Polish and Hungarian letters", "Servizio a \xC5\x81\xC3\xB3\x64\xC5\xBA e Gy\xC5\x91r",
         RefusedCharacters::RefuseText, "~", true,
         "Servizio a L\xF3"
         "dz e Gyor",
         kField + kLatin +
             "L barrata come \"L\", z con accento acuto come \"z\", o con doppio accento acuto come \"o\". Il testo "
             "registrato \xE8 \"Servizio a L\xF3"
             "dz e Gyor\""},
        {"no Latin form, refused", "per \xE5\x8C\x97\xE4\xBA\xAC", RefusedCharacters::RefuseText, "", false, "per ",
         kField +
             "l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC, che non hanno una lettera latina "
             "corrispondente" +
             kRefused},
        {"no Latin form and a Latin letter, refused: only the refusal is told",
         "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE5\x8C\x97", RefusedCharacters::RefuseText, "", false,
         "L\xF3"
         "dz ",
         kField +
             "l'archivio non pu\xF2 contenere il carattere U+5317, che non ha una lettera latina "
             "corrispondente" +
             kRefused},
        {"the record's separator, refused", "Profilo 40~60 mm", RefusedCharacters::RefuseText, "~", false,
         "Profilo 4060 mm",
         kField + "il carattere \"~\" separa i testi nell'archivio e non pu\xF2 farne parte" + kRefused},
        {"the separator written as a blank in an edit", "Profilo 40~60~70 mm", RefusedCharacters::DropThem, "~", false,
         "Profilo 40 60 70 mm",
         kField + "il carattere \"~\" separa i testi nell'archivio e non pu\xF2 farne parte: \xE8 scritto come uno "
                  "spazio"},
        {"everything at once in an edit", "\xC5\x81\xC3\xB3\x64\xC5\xBA~|\xE5\x8C\x97", RefusedCharacters::DropThem,
         "~|", false,
         "L\xF3"
         "dz  ",
         kField + "l'archivio non pu\xF2 contenere il carattere U+5317, che non ha una lettera latina "
                  "corrispondente: \xE8 stato tolto; i caratteri \"~\", \"|\" separano i testi nell'archivio e non "
                  "pu\xF2 farne parte: sono scritti come spazi. Inoltre alcune lettere sono scritte con la lettera "
                  "latina semplice: L barrata come \"L\", z con accento acuto come \"z\". Il testo registrato \xE8 "
                  "\"L\xF3"
                  "dz  \""},
        {"a unit of measure of basic Latin: the superscript as its digit", "m\xC2\xB2", RefusedCharacters::RefuseText,
         "", true, "m2",
         kField + kBasic +
             " alcune lettere, scritte con la lettera latina semplice: \"\xB2\" come \"2\". Il testo "
             "scritto \xE8 \"m2\"",
         TextRule::BasicLatin},
        {"the degree sign as the letter it looks like", "n\xC2\xB0", RefusedCharacters::RefuseText, "", true, "no",
         kField + kBasic +
             " alcune lettere, scritte con la lettera latina semplice: \"\xB0\" come \"o\". Il testo "
             "scritto \xE8 \"no\"",
         TextRule::BasicLatin},
        {"a reference with accents and a letter the code page lacks",
         "Ufficio Le\xC3\xB3n \xC5\x81\xC3\xB3\x64\xC5\xBA", RefusedCharacters::RefuseText, "", true,
         "Ufficio Leon Lodz",
         kField + kBasic +
             " alcune lettere, scritte con la lettera latina semplice: \"\xF3\" come \"o\", L barrata come \"L\", z "
             "con accento acuto come \"z\". Il testo scritto \xE8 \"Ufficio Leon Lodz\"",
         TextRule::BasicLatin},
        {"basic Latin, nothing to tell", "PZ 10", RefusedCharacters::RefuseText, "", true, "PZ 10", "",
         TextRule::BasicLatin},
        {"no basic Latin form, refused naming the field", "Pechino \xE5\x8C\x97\xE4\xBA\xAC",
         RefusedCharacters::RefuseText, "", false, "Pechino ",
         kField + kBasic + " i caratteri U+5317, U+4EAC, che non hanno una lettera latina semplice corrispondente" +
             kRefused,
         TextRule::BasicLatin},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromUtf8(c.typed);
        // The code page's check: a basic Latin field's rule is its builder's to apply.
        if (c.rule == TextRule::CodePage) {
            EXPECT_EQ(TypedTextNeedsCheck(typed, c.reserved), !c.accepted || !c.notice.empty());
        }
        std::string text = "prima", notice = "prima";
        EXPECT_EQ(TypedTextForRecord(typed, "Descrizione", c.refused, text, notice, c.reserved, c.rule), c.accepted);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(notice, c.notice);
    }
}

TEST(TypedText, LinesOfALongTextAreTakenWholeOrRefusedWhole) {
    std::vector<std::string> lines{"prima"};
    std::string notice;
    EXPECT_TRUE(TypedLinesForRecord(QString(), "Note", RefusedCharacters::RefuseText, "", lines, notice));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(notice, "");

    // The notice names the letters, without the whole text.
    const QString polish = QString::fromUtf8("Consegna a \xC5\x81\xC3\xB3\x64\xC5\xBA\r\n\nentro venerd\xC3\xAC\n");
    EXPECT_TRUE(TypedLinesForRecord(polish, "Note", RefusedCharacters::RefuseText, "~", lines, notice));
    EXPECT_EQ(lines, (std::vector<std::string>{"Consegna a L\xF3"
                                               "dz",
                                               "", "entro venerd\xEC", ""}));
    EXPECT_EQ(notice, "Campo \"Note\": " + kLatin + "L barrata come \"L\", z con accento acuto come \"z\"");

    // A character of the second line refuses the whole text.
    const QString chinese = QString::fromUtf8("Servizio\nper \xE5\x8C\x97\xE4\xBA\xAC");
    EXPECT_FALSE(TypedLinesForRecord(chinese, "Note", RefusedCharacters::RefuseText, "", lines, notice));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(notice,
              "Campo \"Note\": l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC, che non hanno una "
              "lettera latina corrispondente" +
                  kRefused);
    EXPECT_FALSE(
        TypedLinesForRecord("Profilo\n40~60", "Descrizione", RefusedCharacters::RefuseText, "~", lines, notice));
    EXPECT_TRUE(lines.empty());

    // A printed heading keeps the rest, told.
    EXPECT_FALSE(TypedLinesForRecord(chinese, "Intestazione", RefusedCharacters::DropThem, "", lines, notice));
    EXPECT_EQ(lines, (std::vector<std::string>{"Servizio", "per "}));
    EXPECT_EQ(notice,
              "Campo \"Intestazione\": l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC, che non "
              "hanno una lettera latina corrispondente: sono stati tolti");
}
