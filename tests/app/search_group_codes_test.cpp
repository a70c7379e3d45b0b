// Search groups from the client editor, as a user reaches them: "Clienti > Modifica", the client found
// in the search window, "Gruppi di Ric." or the field's table button, and the groups window. A group
// added after another was deleted never takes the code that the deleted group's clients still hold,
// and a group whose path would not fit the clients' groups field is refused, not cut.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "archives/element_list_fixture.h"
#include "archives/search_groups.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "program_fixture.h"

using namespace archives;
using testing_support::ActiveModalWindowOf;
using testing_support::ModalScript;

namespace {

constexpr int kGroupsRole = 36;  // "Gruppi per la ricerca" of the clients

class SearchGroupCodesTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        groupsField = MapPredefinedField(*ClientsArchive, kGroupsRole);
        ASSERT_GT(groupsField, 0);
        ASSERT_EQ(ClientsArchive->DAT.iNcCatRic, groupsField);
    }
    void WriteGroups(const std::string& text) {
        const std::string path =
            core::BuildPath(core::SharedDataFolder, "CatRc" + std::to_string(ClientsArchive->NUMARCH) + ".dat");
        ASSERT_EQ(path.rfind(Base(), 0), 0u);
        WriteFile(path.substr(Base().size()), text);
    }
    std::string Groups() const { return ReadFile(SearchGroupsFilePath(ClientsArchive->NUMARCH).substr(Base().size())); }
    // The client found by the text in the search window, opened in the editor; `inEditor` runs there
    // (and may open the groups window, driven by the steps it adds), then the client is saved.
    void EditClient(ModalScript& s, const char* found, const std::function<void(ModalScript&)>& inEditor) {
        s.WaitForWindow("FormRicer")
            .Do([found] {
                auto* w = ActiveModalWindowOf<TFormRicer>();
                w->ValueBoxes[0]->setCurrentText(found);
                w->SearchWholeArchive();
                ClickButton("BitBtn3");
            })
            .WaitForWindow("TFormInser");
        inEditor(s);
        s.WaitForWindow("TFormInser").Do([] { ActiveModalWindowOf<TFormInser>()->BitBtn1->click(); });
        s.Start();
        window->FindMenuAction("&Clienti > Modifica")->trigger();
        EXPECT_TRUE(s.Finished());
    }
    std::string GroupsCell() const {
        auto* inser = ActiveModalWindowOf<TFormInser>();
        const int row = ClientsArchive->DatiCampi[size_t(groupsField)].CorrDaNumAAtt12_0Ana1Ric[0] - 1;
        return inser ? core::GridCell(inser->StringGridk2, row, 2) : "?";
    }
    // The clients as the next run of the program reads them: name and groups field, in code order.
    std::vector<std::pair<std::string, std::string>> StoredGroups() const {
        RecArchivio a;
        a.TipoArc7 = AClienti7;
        EXPECT_TRUE(LoadArchive(a, "CLIENTI", false, true));
        std::vector<std::pair<std::string, std::string>> rows;
        const auto names = testing_support::FieldColumn(a, MapPredefinedField(a, 1));
        const auto groups = testing_support::FieldColumn(a, MapPredefinedField(a, kGroupsRole));
        for (size_t i = 0; i < names.size(); ++i) rows.emplace_back(names[i], groups[i]);
        FreeArchiveElements(a);
        return rows;
    }
    int groupsField = 0;
};

}  // namespace

// LAZIO (1) holds ROMA (2), and Rossi is a client of ROMA. ROMA is deleted and MILANO added under
// LAZIO for Bianchi: MILANO gets code 3, so Rossi, who still holds |2|1|, is not listed under MILANO.
// The next run of the program, on the groups file now written without ROMA, gives 4 to the next group.
TEST_F(SearchGroupCodesTest, ADeletedGroupsCodeIsNeverGivenAgain) {
    WriteGroups("1|LAZIO\r\n\t2|ROMA\r\n");
    AddClient({{1, "Rossi Srl"}, {kGroupsRole, "|2|1|"}});
    AddClient({{1, "Bianchi Srl"}});
    ModalScript s;
    std::string shown;
    EditClient(s, "BIANCHI", [&](ModalScript& script) {
        script.Do([] { ActiveModalWindowOf<TFormInser>()->BitBtn_Gruppi->click(); })
            .WaitForWindow("FormRicCat")
            .Do([] {
                auto* g = ActiveModalWindowOf<TFormRicCat>();
                g->CheckBoxModifica->setChecked(true);
                g->TreeView1->setCurrentItem(g->FindItem(2));
                g->BitBtnCancella->click();  // "Confermi cancellazione "ROMA"": yes
            })
            .Do([] {
                auto* g = ActiveModalWindowOf<TFormRicCat>();
                g->TreeView1->setCurrentItem(g->FindItem(1));
                g->Edit1->setText("MILANO");
                g->BitBtnSottogr->click();
                g->BitBtnSeleziona->click();  // "Seleziona e Salva"
            })
            .WaitForWindow("TFormInser")
            .Do([&] { shown = GroupsCell(); });
    });
    EXPECT_TRUE(s.SawMessage("Confermi cancellazione \"ROMA\""));
    EXPECT_EQ(shown, "|3|1|");
    EXPECT_EQ(Groups(), "1|LAZIO\r\n\t3|MILANO\r\n");
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(StoredGroups(), (Rows{{"Rossi Srl", "|2|1|"}, {"Bianchi Srl", "|3|1|"}}));
    EXPECT_EQ(MarkGroupHits(*ClientsArchive, 3), 1);

    // A new run: the archive read again, the groups file as written above.
    ASSERT_TRUE(LoadArchive(*ClientsArchive, "CLIENTI", false, true));
    SearchGroupTree tree;
    ASSERT_TRUE(LoadSearchGroups(ClientsArchive->NUMARCH, tree));
    DeleteGroup(FindGroup(tree, 3));
    EXPECT_EQ(AddSubGroup(tree, FindGroup(tree, 1), "TORINO")->code, 4);
}

// The path of group 15 ("|15|14|3|1|", 11 characters) does not fit the clients' groups field (10): the
// editor refuses it with a message, whichever way the groups window was opened, and keeps the field as
// it was; group 14 ("|14|3|1|") fits and is stored whole.
TEST_F(SearchGroupCodesTest, APathLongerThanTheFieldIsRefusedNotCut) {
    ASSERT_EQ(ClientsArchive->DatiCampi[size_t(groupsField)].LunghCampo, 10);
    WriteGroups("1|NORD\r\n\t3|LOMBARDIA\r\n\t\t14|BRIANZA\r\n\t\t\t15|MONZA\r\n");
    struct Case {
        const char* how;
        std::function<void()> open;
    } cases[] = {
        {"Gruppi di Ric.", [] { ActiveModalWindowOf<TFormInser>()->BitBtn_Gruppi->click(); }},
        {"the field's table button",
         [this] {
             auto* inser = ActiveModalWindowOf<TFormInser>();
             const int row = ClientsArchive->DatiCampi[size_t(groupsField)].CorrDaNumAAtt12_0Ana1Ric[0] - 1;
             inser->StringGridk2->setCurrentCell(row, 2);
             inser->BitBtn_Tabella->click();
         }},
    };
    int client = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string name = "Cliente" + std::to_string(++client);
        AddClient({{1, name}});
        ModalScript s;
        std::vector<std::string> shown;
        const auto choose = [&](ModalScript& script, int code) {
            script.Do(c.open)
                .WaitForWindow("FormRicCat")
                .Do([code] {
                    auto* g = ActiveModalWindowOf<TFormRicCat>();
                    g->CheckBoxEspandi->setChecked(true);
                    g->TreeView1->setCurrentItem(g->FindItem(code));
                    g->BitBtnSeleziona->click();  // "Associa"
                })
                .WaitForWindow("TFormInser")
                .Do([&] { shown.push_back(GroupsCell()); });
        };
        EditClient(s, name.c_str(), [&](ModalScript& script) {
            choose(script, 15);
            choose(script, 14);
        });
        EXPECT_TRUE(
            s.SawMessage("il suo percorso |15|14|3|1| ha 11 caratteri e il campo \"Gruppi per la ricerca\" "
                         "ne contiene 10"))
            << testing::PrintToString(s.Messages());
        EXPECT_EQ(shown, (std::vector<std::string>{"", "|14|3|1|"}));
        EXPECT_EQ(StoredGroups().back(), std::make_pair(name, std::string("|14|3|1|")));
    }
}
