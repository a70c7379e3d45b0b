// The e-invoice window's data page laid out: each section opened or closed by its box, the heights the
// rules give it, the page centred in its box; the recipient's name and kind; and the file of the
// document shown by name, as a tree ("Xml") and line by line.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/radio_group.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/staged_build.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/xml_tree.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace einvoice {

namespace {

void ShowWithFieldBox(QWidget* w, bool on) {
    w->setVisible(on);
    // A labelled field stands in a small box with its label: the box follows the field.
    if (QWidget* box = w->parentWidget(); box && box->layout() && box->layout()->count() == 2 &&
                                          box->objectName().isEmpty())
        box->setVisible(on);
}

}  // namespace

// ---- The data page

double TFormDocXml::PageScale() const { return Cb_TipDoc4->width() < 226 ? 1.0 : 1.2; }

void TFormDocXml::ArrangeEInvoicePage() {
    const bool wasArranging = m_arranging;
    m_arranging = true;
    const auto& h = documents::CurrentDocumentHeader.REC;
    const double scale = PageScale();
    // The rules give each section its height; the heights are applied once every control of the page
    // is shown or hidden, because a section never gets less than its shown controls need (fonts larger
    // than those the heights were measured with would otherwise draw them squeezed over each other).
    struct Section {
        QWidget* widget;
        int height;
        bool open;
    };
    std::vector<Section> sections;
    const auto height = [&](QWidget* w, int closed, int open, bool isOpen) {
        const int px = ScaledSectionHeight(closed, open, isOpen, scale);
        w->setProperty("sectionHeight", px);
        sections.push_back({w, px, isOpen});
        return px;
    };
    const bool version10 = core::EInvoiceFormatVersion == 0;
    int total = 0;

    const bool withholding = core::IsNonZero(h.TotaleRitAcc);
    const bool fund = core::IsNonZero(h.TotaleContrb);
    for (QWidget* w : {static_cast<QWidget*>(Cb_TipRit4), static_cast<QWidget*>(Label7),
                       static_cast<QWidget*>(Cb_CasPag4), static_cast<QWidget*>(Label8)})
        ShowWithFieldBox(w, withholding);
    for (QWidget* w :
         {static_cast<QWidget*>(Cb_TpCas4), static_cast<QWidget*>(Label9), static_cast<QWidget*>(Cb_EsCas4),
          static_cast<QWidget*>(Label10), static_cast<QWidget*>(Ed_RifAmm4)})
        ShowWithFieldBox(w, fund);
    Panel_RitAcc->setVisible(withholding || fund);

    const bool other = CheckBox_AltriDoc->isChecked();
    height(GroupBox5_Doc, 57, 144, other);
    for (QWidget* w : {static_cast<QWidget*>(Cbt_Divisa4), static_cast<QWidget*>(Label11),
                       static_cast<QWidget*>(CheckBox_Art73), static_cast<QWidget*>(CheckBox_BolVirt),
                       static_cast<QWidget*>(Ed_Rif_126)})
        ShowWithFieldBox(w, other);
    ShowWithFieldBox(Ed_21161, other && CheckBox_BolVirt->isChecked() && version10);
    ShowWithFieldBox(Ed_21162, other && CheckBox_BolVirt->isChecked());
    ShowWithFieldBox(Ed_Causale, other && version10);
    for (QWidget* w : {static_cast<QWidget*>(StringGrid_Causale), static_cast<QWidget*>(Button_Causale),
                       static_cast<QWidget*>(Button_CausaleA)})
        w->setVisible(other && !version10);

    for (RowGrid& g : m_grids) {
        if (!g.box || g.grid == StringGrid_242 || g.grid == StringGrid_25) continue;
        const bool open = g.box->isChecked();
        height(g.grid->parentWidget(), 22, 111, open);
        g.grid->setVisible(open);
        for (QPushButton* b : g.grid->parentWidget()->findChildren<QPushButton*>()) b->setVisible(open);
        if (g.grid == StringGrid_217) Label_217->setVisible(open);
    }

    const bool transport = CheckBox_219->isChecked();
    const bool ret = transport && CheckBox_21912->isChecked();
    const bool carrier = transport && CheckBox_2191->isChecked();
    const int h219 = height(Panel_219, 22, 136, transport);
    GroupBox_219->setVisible(transport);
    Panel_21912->setVisible(transport);
    Panel_2191->setVisible(transport);
    const int h21912 = height(Panel_21912, 22, 105, ret);
    GroupBox_21912->setVisible(ret);
    const int h2191 = height(Panel_2191, 22, 136, carrier);
    GroupBox_2191->setVisible(carrier);
    Panel_219t->setProperty("sectionHeight", transport ? h219 + h21912 + h2191 + 9 : h219 + 3);
    const bool personCarrier = CheckBox_FisV->isChecked();
    ShowWithFieldBox(Ed_RagSocV, !personCarrier);
    ShowWithFieldBox(Ed_NomeV, personCarrier);
    ShowWithFieldBox(Ed_CognV, personCarrier);

    const bool third = CheckBox_151->isChecked();
    GroupBox_15->setVisible(third);
    height(Panel_15_16, 39, 136, third);
    const bool personThird = CheckBox_15Fis->isChecked();
    ShowWithFieldBox(Ed_15131_Den, !personThird);
    ShowWithFieldBox(Ed_15132_Nome, personThird);
    ShowWithFieldBox(Ed_15133_Cogn, personThird);
    if (third) RadioGroup_16->SetItemIndex(2);
    RadioGroup_16->setEnabled(!third);

    if (CheckBox_2110->isHidden()) {
        const QSignalBlocker block(CheckBox_2110);
        CheckBox_2110->setChecked(false);
    }
    height(Panel_2110, 22, 77, CheckBox_2110->isChecked() || CheckBox_2111->isChecked());
    ShowWithFieldBox(Ed_2110, CheckBox_2110->isChecked());
    ShowWithFieldBox(Ed_21111, CheckBox_2111->isChecked());
    ShowWithFieldBox(Ed_21112, CheckBox_2111->isChecked());
    SpeedButton_21112->setVisible(CheckBox_2111->isChecked());

    const bool others6 = CheckBox_Altre6x->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label_Inv), static_cast<QWidget*>(SpinEdit_Inv),
                       static_cast<QWidget*>(Ed_TitOnor6), static_cast<QWidget*>(Ed_NumEori6),
                       static_cast<QWidget*>(CheckBox_Fis6), static_cast<QWidget*>(Ed_IT6),
                       static_cast<QWidget*>(RadioButton_UPA6), static_cast<QWidget*>(RadioButton_Prv6)})
        ShowWithFieldBox(w, others6);
    height(GroupBox4_Cess, 58, 99, others6);
    ShowWithFieldBox(Ed_PecCl1, others6 && RadioButton_Prv6->isChecked());

    // A document with nothing to pay can state no payment: the section is not offered, and says why. What
    // its rows hold is kept, for the document whose total changes.
    const std::string noPayment = NoPaymentReason();
    CheckBox_24->setEnabled(noPayment.empty());
    Label_24->setText(noPayment.empty() ? QString() : Q("Dati Pagamenti non indicabili: " + noPayment));
    Label_24->setVisible(!noPayment.empty());
    const bool payments = CheckBox_24->isChecked() && noPayment.empty();
    height(Panel_24, noPayment.empty() ? 22 : 42, 182, payments);
    GroupBox_24->setVisible(payments);

    const bool detail = CheckBox_Dett->isChecked();
    height(Panel_Dett, 22, 68, detail);
    for (QWidget* w : {static_cast<QWidget*>(Cb_EsigIva5), static_cast<QWidget*>(CheckBox_CodArt5),
                       static_cast<QWidget*>(Label35), static_cast<QWidget*>(Ed_Rif_22115)})
        ShowWithFieldBox(w, detail);
    ShowWithFieldBox(Cbt_TipCod5, detail && CheckBox_CodArt5->isChecked());
    ShowWithFieldBox(Label_TipCod5, detail && CheckBox_CodArt5->isChecked());

    const bool attachments = CheckBox_25->isChecked();
    height(Panel_25, 22, 111, attachments);
    StringGrid_25->setVisible(attachments);
    for (QPushButton* b : Panel_25->findChildren<QPushButton*>()) b->setVisible(attachments);

    const bool parameters = CheckBox_Parm->isChecked();
    height(Panel_Parm, 22, 114, parameters);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox1_Parm), static_cast<QWidget*>(CheckBox2_Parm),
                       static_cast<QWidget*>(CheckBox4_Parm), static_cast<QWidget*>(BitBtn_Parm)})
        w->setVisible(parameters);
    CheckBox3_Parm->setVisible(parameters && !CheckBox4_Parm->isChecked());

    Button_IndPA->setVisible(!BitBtn1->isHidden());

    // Layouts not shown yet keep the sizes they measured before controls were shown or hidden.
    for (QLayout* layout : Panel5_Test->findChildren<QLayout*>()) layout->invalidate();
    std::map<QWidget*, int> applied;
    for (const Section& section : sections) {
        QWidget* w = section.widget;
        const int px = std::max(section.height, w->minimumSizeHint().height());
        applied[w] = px;
        if (section.open) {
            w->setMinimumHeight(px);
            w->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            w->setFixedHeight(px);
        }
        // The three transport sections stand together in one panel.
        if (w->parentWidget() != Panel_219t) total += px;
    }
    const int transportHeight = transport ? applied[Panel_219] + applied[Panel_21912] + applied[Panel_2191] + 9
                                          : applied[Panel_219] + 3;
    Panel_219t->setMinimumHeight(transportHeight);
    total += transportHeight + 36;
    if (!Panel_RitAcc->isHidden()) total += Panel_RitAcc->sizeHint().height();
    Panel5_Test->setProperty("pageHeight", total);
    Panel5_Test->setMinimumHeight(total);
    Panel5_Test->adjustSize();
    if (QWidget* holder = Panel5_Test->parentWidget()) holder->resize(holder->width(), Panel5_Test->height());

    const bool pa = RadioButton_UPA6->isChecked();
    // The choice stays in sight when "Altri ..." hides the two buttons.
    const std::string kind = pa ? "Pubblica Amministrazione (" : "Privato (";
    GroupBox4_Cess->setTitle(Q(" Cliente/ Cessionario / Committente: " + kind + GetTransmissionFormatCode(pa) + ") "));
    Label_CodUf1->setText(pa ? "Codice Ufficio" : "Codice Destinatario");
    Ed_CodUf1->setToolTip(
        Q(pa ? "Codice dell'ufficio dell\x92" "amministrazione dello stato destinatario della fattura, definito "
               "dall'amministrazione di appartenenza come riportato nella rubrica \"Indice PA\"."
             : "Codice Destinatario della fattura assegnato dal SDI o 0000000 se non ha un codice assegnato e si "
               "vuole utilizzare l'indirizzo pec del destinatario"));
    Button_IndPA->setToolTip(
        Q(pa ? "Si collega con il sito " + OfficeIndexSiteName(LoadOfficeIndexSettings()) +
                   " e ricerca i relativi codici ufficio in base al codice fiscale dell\x92" "Ente"
             : "Inserisce il codice \"0000000\""));
    CenterEInvoicePage();
    m_arranging = wasArranging;
}

void TFormDocXml::CenterEInvoicePage() {
    QWidget* holder = Panel5_Test->parentWidget();
    if (!holder) return;
    const int available = ScrollBox1->viewport()->width();
    // The page takes the box's width up to its designed width, and never less than its controls need.
    Panel5_Test->setFixedWidth(std::clamp(available - kPageSideSpace, m_pageMinimumWidth,
                                          std::max(m_pageMinimumWidth, kPageWidth)));
    holder->resize(std::max(available, Panel5_Test->width()), Panel5_Test->height());
    const int left = available >= 763 ? std::max(0, (available - Panel5_Test->width() - kPageSideSpace) / 2) : 0;
    Panel5_Test->move(left, 0);
}

void TFormDocXml::ShowRecipientLabel() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    std::string text;
    if (CheckBox_Fis6->isChecked()) {
        std::string surname, firstName;
        GetRecipientPersonName(surname, firstName);
        text = "Cognome: " + surname + "      Nome: " + firstName;
    } else {
        text = core::TrimBlanks(h.DestFattNom1 + " " + h.DestFattNom2);
    }
    Label_Cliente->setText(Q(text));
}

// ---- File name, tree and text

void TFormDocXml::ShowEInvoiceFileName() {
    EInvoiceForm.Ed_ProgrFile1 = core::EditText(Ed_ProgrFile1);
    EInvoiceForm.SpinEdit_Inv = SpinEdit_Inv->value();
    // The file the session's last build staged, or the one saved for the document: never a file that does
    // not state what the last build made.
    const std::string name = EInvoiceFileShown(EInvoiceForm);
    if (!name.empty()) {
        Edit_nfXml1->setToolTip("File Xml del documento");
        Edit_nfXml1->setText(Q(name));
        Edit_nfXml1->setVisible(true);
        Label_Xml->setText(Q(core::GetFileNameOfPath(name)));
    } else {
        Edit_nfXml1->setVisible(false);
        Edit_nfXml1->clear();
        Label_Xml->clear();
    }
    // The buttons of a file stay in their places, usable once the file exists: shown only then, they moved
    // the row as the file appeared, and the next click meant for "Salva doc." opened the preview.
    const bool preview = !Edit_nfXml1->text().isEmpty();
    const bool invoice = documents::CurrentDocumentType == 1;
    Button_StXml->setEnabled(preview);
    Button_copy->setEnabled(preview);
    Button_contr1->setVisible(invoice);
    Button_contr1->setEnabled(preview);
    Button_Firma->setVisible(core::SigningConfigured && invoice);
    Button_Firma->setEnabled(preview);
    Button1x->setVisible(false);
    // The file's name alone: a build waiting for the save lies in a staging folder of a long path.
    Label19->setText("Dati aggiuntivi relativi al documento elettronico  " +
                     Q(core::GetFileNameOfPath(platform::FromQt(Edit_nfXml1->text()))));
}

void TFormDocXml::ReloadEInvoiceTree() {
    m_treePending = true;
    m_treePath = EInvoiceFileShown(EInvoiceForm);
    FillShownPage();
    ShowEInvoiceFileName();
}

void TFormDocXml::LoadXmlTreeView(const std::string& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    // The items go before the nodes they show.
    JvTreeView1->clear();
    std::string error;
    const bool ok = ReadXmlTree(path, m_tree, error);
    if (ok) {
        auto* top = new QTreeWidgetItem(JvTreeView1, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"});
        AddXmlTreeItem(JvTreeView1, top, m_tree);
        ExpandOrCollapseTree();
    }
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!ok && EInvoiceFormShown) core::ShowErrorT("Nella lettura del file Xml " + path + "\n" + error);
}

// "Espandi": the whole tree of any invoice; of a larger file its first levels, the rest opened by the
// user, so that the page shows at once whatever the file holds.
void TFormDocXml::ExpandOrCollapseTree() {
    if (CheckBox5->isChecked())
        ExpandXmlTree(JvTreeView1, kExpandedXmlTreeItems);
    else
        JvTreeView1->collapseAll();
}

void TFormDocXml::ShowXmlLineText() {
    const int n = SpinEdit1->value();
    Label2->setText(n >= 1 && size_t(n) <= m_textLines.size() ? ShownSourceText(Q(m_textLines[size_t(n - 1)]))
                                                              : QString());
}

}  // namespace einvoice
