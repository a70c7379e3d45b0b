// The e-invoice window's behaviour: opening and closing, the data page's sections, the buttons, the
// "Xml" and "Testo" pages, and the binding between the controls and `EInvoiceForm`.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <map>
#include <vector>

#include "admin/ui/admin_entries.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "printing/ui/info_pane.h"
#include "core/ui/info_windows.h"
#include "core/ui/table_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/text_viewer.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "einvoice/ddt_references.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/emission.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/launcher_settings.h"
#include "einvoice/xml_text_writer.h"
#include "einvoice/xml_tree.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

std::function<void(TFormDocXml&)> g_driver;

void Show(QWidget* w, bool on) {
    w->setVisible(on);
    // A labelled field stands in a small box with its label: the box follows the field.
    if (QWidget* box = w->parentWidget(); box && box->layout() && box->layout()->count() == 2 &&
                                          box->objectName().isEmpty())
        box->setVisible(on);
}

QStringList LinesOf(const QString& text) { return text.split('\n'); }

void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    std::string text;
    size_t size = 0;
    for (const std::string& l : lines) size += l.size() + 1;
    text.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    memo->setPlainText(platform::ToQt(text));
}

std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    if (memo->toPlainText().isEmpty()) return lines;
    for (const QString& l : LinesOf(memo->toPlainText())) lines.push_back(platform::FromQt(l));
    return lines;
}

// The lines of a text file (CR LF or LF); none when it cannot be read.
std::vector<std::string> ReadFileLines(const std::string& path) {
    std::vector<std::string> lines;
    QFile file(platform::ToQtPath(platform::NativePath(path)));
    if (core::IsBlank(path) || !file.open(QIODevice::ReadOnly)) return lines;
    const QByteArray bytes = file.readAll();
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

const std::vector<std::string> kReferenceTitles = {"N. linea dett.", "N. documento", "Data",       "Id. voce doc.",
                                                   "Codice Comm.",   "Codice CUP",   "Codice CIG"};
const std::vector<std::string> kPaymentTitles = {
    "N.",           "Modalit\xE0",   "Data Rif.",       "Giorni",
    "Data Scadenza", "Importo",      "Banca (Istituto Finanziario)", "IBAN (codice internazionale del conto)",
    "ABI",          "CAB",           "BIC",             "Beneficiario",
    "Uf.Postale",   "Cognome",       "Nome",            "Cod.Fiscale",
    "Titolo",       "Sconto Pag. Ant.", "Data Pag. Ant.", "Penalit\xE0",
    "Data Pen.",    "Codice Pag."};
const std::vector<std::string> kAttachmentTitles = {"Nome allegato", "Algoritmo ", "Formattazione",
                                                    "Descrizione del documento", "Nome file"};

constexpr unsigned kWhite = 0xFFFFFF;

QColor Shaded(const QColor& c, bool evenRow) {
    if (!evenRow) return c;
    return QColor(std::max(0, c.red() - 12), std::max(0, c.green() - 12), std::max(0, c.blue() - 12));
}

}  // namespace

void SetDocXmlTestDriver(std::function<void(TFormDocXml&)> driver) { g_driver = std::move(driver); }

TFormDocXml& FormDocXml() {
    static TFormDocXml* window = nullptr;
    if (!window) window = new TFormDocXml;
    return *window;
}

TFormDocXml::~TFormDocXml() { FreeLineCopy(m_lines); }

// ---- The grids' family

void TFormDocXml::SetUpGridFamily() {
    using D = EInvoiceFormData;
    m_grids.push_back({StringGrid_Causale, &D::StringGrid_Causale, nullptr, {"Causale del documento"}, {},
                       &PlainGridClasses(), 0, 0, 0, 0, 211, -1, false});
    QTableWidget* refs[] = {StringGrid_212, StringGrid_213, StringGrid_214, StringGrid_215, StringGrid_216};
    StateGrid D::*refData[] = {&D::StringGrid_212, &D::StringGrid_213, &D::StringGrid_214, &D::StringGrid_215,
                               &D::StringGrid_216};
    QCheckBox* refBoxes[] = {CheckBox_212, CheckBox_213, CheckBox_214, CheckBox_215, CheckBox_216};
    for (int i = 0; i < 5; ++i)
        m_grids.push_back({refs[i], refData[i], refBoxes[i], kReferenceTitles, {1}, &ReferenceGridClasses(), 2121,
                           212 + i, 0, 0, 212, 81, false});
    m_grids.push_back({StringGrid_217, &D::StringGrid_217, CheckBox_217, {"Riferimento Fase"}, {0},
                       &PlainGridClasses(), 0, 0, 0, 0, 217, -1, false});
    m_grids.push_back({StringGrid_218, &D::StringGrid_218, CheckBox_218, {"Numero DdT", "Data DdT", "Numero Linea"},
                       {0, 1}, &DdtGridClasses(), 2181, 0, 0, 0, 218, 99, false});
    m_grids.push_back({StringGrid_242, &D::StringGrid_242, CheckBox_24, kPaymentTitles, {1, 5}, &PaymentGridClasses(),
                       2420, 243, 6, 0, 242, 0, false});
    m_grids.push_back({StringGrid_25, &D::StringGrid_25, CheckBox_25, kAttachmentTitles, {0, 4}, &PlainGridClasses(),
                       251, 25, 0, 0, 25, 0, true});
    for (RowGrid& g : m_grids) {
        g.grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        g.grid->installEventFilter(this);
        g.grid->viewport()->installEventFilter(this);
        SetGridTitles(g);
        DrawRequiredColumns(g);
    }
}

RowGrid* TFormDocXml::GridFamilyOf(const QTableWidget* grid) {
    for (RowGrid& g : m_grids)
        if (g.grid == grid) return &g;
    return nullptr;
}

void TFormDocXml::SetGridTitles(RowGrid& g) {
    for (size_t c = 0; c < g.titles.size(); ++c) core::SetGridCell(g.grid, 0, int(c), g.titles[c]);
    if (g.grid == StringGrid_242)
        for (int r = 1; r < g.grid->rowCount(); ++r) core::SetGridCell(g.grid, r, 0, std::to_string(r));
}

void TFormDocXml::FitGridColumns(RowGrid& g) {
    const int last = g.grid->columnCount() - 1;
    if (g.grid == StringGrid_25)
        core::AutoSizeGridColumns(g.grid, 0, last, 0, g.grid->rowCount() - 1, 3, 30, false);
    else
        core::AutoSizeGridColumnsDefault(g.grid, 0, last, 0, g.grid->rowCount() - 1, -1, false);
}

void TFormDocXml::DrawRequiredColumns(RowGrid& g) {
    const QColor tooltip = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor white = QColor::fromRgb(kWhite);
    const int fixedCols = core::GridFixedCols(g.grid);
    const QSignalBlocker block(g.grid);
    for (int r = 0; r < g.grid->rowCount(); ++r) {
        for (int c = fixedCols; c < g.grid->columnCount(); ++c) {
            QTableWidgetItem* item = g.grid->item(r, c);
            if (!item) {
                core::SetGridCell(g.grid, r, c, "");
                item = g.grid->item(r, c);
            }
            const bool required = std::find(g.required.begin(), g.required.end(), c) != g.required.end();
            item->setBackground(Shaded(required ? tooltip : white, r % 2 == 0));
            item->setForeground(r == 0 && required ? QColor(Qt::red) : QColor(Qt::black));
            item->setTextAlignment(Qt::AlignCenter);
        }
    }
}

void TFormDocXml::AddGridRow(RowGrid& g) {
    g.grid->setRowCount(g.grid->rowCount() + 1);
    const int last = g.grid->columnCount() - 1;
    const int width = g.addWidth < 0 ? g.grid->width() - 24 : g.addWidth;
    if (width > 0) g.grid->setColumnWidth(last, width);
    core::RefreshGridFixedCells(g.grid);
    SetGridTitles(g);
    DrawRequiredColumns(g);
}

void TFormDocXml::AskClearGridRows(RowGrid& g) {
    if (!core::AskYesNo("Confermi l\x92" "azzeramento della tabella")) return;
    core::FinishGridEdit(g.grid);
    for (int r = 1; r < g.grid->rowCount(); ++r)
        for (int c = core::GridFixedCols(g.grid); c < g.grid->columnCount(); ++c) core::SetGridCell(g.grid, r, c, "");
}

void TFormDocXml::ClearGridRow(RowGrid& g) {
    core::FinishGridEdit(g.grid);
    const int r = g.grid->currentRow();
    if (r < 1) return;
    for (int c = core::GridFixedCols(g.grid); c < g.grid->columnCount(); ++c) core::SetGridCell(g.grid, r, c, "");
}

void TFormDocXml::PickFromColumnTable(RowGrid& g) {
    const int r = g.grid->currentRow(), c = g.grid->currentColumn();
    if (g.valueTable <= 0 || r < 1 || c < 0) return;
    core::FinishGridEdit(g.grid);
    std::string result;
    const std::string table = "Tab_" + std::to_string(g.valueTable) + "_" + std::to_string(c) + ".tab";
    core::PickValueFromTable(core::GridCell(g.grid, 0, c), "", table, core::GridCell(g.grid, r, c), false, true, true,
                             -1, result);
    core::SetGridCell(g.grid, r, c, result);
}

void TFormDocXml::PickGridRowFromTable(RowGrid& g) {
    if (g.rowTable <= 0 || g.grid->currentRow() < 1) return;
    core::FinishGridEdit(g.grid);
    const std::string title = g.box ? platform::FromQt(g.box->text()) : std::string();
    PickFromLookupTable(g.grid, EInvoiceLookupIntegrate, title, "Tab_Int_" + std::to_string(g.rowTable),
                        g.rowTableFirst, g.rowTableLast);
    if (g.fitAfterPick) FitGridColumns(g);
}

void TFormDocXml::CommitGridCell(RowGrid& g, bool enter) {
    const int r = g.grid->currentRow(), c = g.grid->currentColumn();
    const int fixedCols = core::GridFixedCols(g.grid);
    if (r < 1 || c < fixedCols) return;
    core::SetGridCell(g.grid, r, c,
                      CommittedCellText(core::GridCell(g.grid, r, c), core::GridCell(g.grid, r - 1, c), r, c,
                                        *g.classes));
    if (!enter) return;
    if (c + 1 < g.grid->columnCount())
        g.grid->setCurrentCell(r, c + 1);
    else
        g.grid->setCurrentCell(std::min(r + 1, g.grid->rowCount() - 1), fixedCols);
}

void TFormDocXml::PickAttachmentFile() {
    const int r = StringGrid_25->currentRow();
    if (r < 1) return;
    ReadData();
    std::string chosenName;
    bool copied = false;
    const std::string result =
        ChooseAttachmentFile(EInvoiceForm, "File da allegare", core::GridCell(StringGrid_25, r, 4),
                             core::EInvoiceFolder, true, "", "*", chosenName, copied);
    core::SetGridCell(StringGrid_25, r, 4, result);
    if (copied && core::IsBlank(core::GridCell(StringGrid_25, r, 0)) &&
        core::IsBlank(core::GridCell(StringGrid_25, r, 2))) {
        core::SetGridCell(StringGrid_25, r, 0, core::FileBaseName(chosenName));
        core::SetGridCell(StringGrid_25, r, 2, core::UpperText(core::GetFileExtension(chosenName)));
    }
    if (RowGrid* g = GridFamilyOf(StringGrid_25)) FitGridColumns(*g);
}

// ---- Binding

void TFormDocXml::WriteData() {
    const EInvoiceFormData& f = EInvoiceForm;
    const bool arranging = m_arranging;
    m_arranging = true;
    for (const TextBinding& b : m_texts) b.edit->setText(Q(f.*(b.member)));
    for (const FlagBinding& b : m_flags) {
        const QSignalBlocker block(b.box);
        b.box->setChecked(f.*(b.member));
    }
    for (const IndexBinding& b : m_indexes) {
        const QSignalBlocker block(b.combo);
        const int i = f.*(b.member);
        b.combo->setCurrentIndex(i >= 0 && i < b.combo->count() ? i : -1);
    }
    for (const ComboTextBinding& b : m_comboTexts) {
        const QSignalBlocker block(b.combo);
        b.combo->setEditText(Q(f.*(b.member)));
    }
    {
        const QSignalBlocker a(RadioButton_UPA6), b(RadioButton_Prv6);
        RadioButton_UPA6->setChecked(f.RadioButton_UPA6);
        RadioButton_Prv6->setChecked(!f.RadioButton_UPA6);
    }
    {
        const QSignalBlocker block(SpinEdit_Inv);
        SpinEdit_Inv->setValue(std::clamp(f.SpinEdit_Inv, 1, 30));
    }
    RadioGroup_16->SetItemIndex(f.RadioGroup_16);
    for (RowGrid& g : m_grids) {
        const StateGrid& data = f.*(g.data);
        const QSignalBlocker block(g.grid);
        g.grid->setRowCount(std::max(2, data.RowCount()));
        core::RefreshGridFixedCells(g.grid);
        for (int r = 1; r < g.grid->rowCount(); ++r)
            for (int c = 0; c < g.grid->columnCount(); ++c) core::SetGridCell(g.grid, r, c, data.Cell(c, r));
        SetGridTitles(g);
        DrawRequiredColumns(g);
    }
    m_arranging = arranging;
}

void TFormDocXml::ReadData() {
    EInvoiceFormData& f = EInvoiceForm;
    for (const TextBinding& b : m_texts) f.*(b.member) = platform::FromQt(b.edit->text());
    for (const FlagBinding& b : m_flags) f.*(b.member) = b.box->isChecked();
    for (const IndexBinding& b : m_indexes) f.*(b.member) = b.combo->currentIndex();
    for (const ComboTextBinding& b : m_comboTexts) f.*(b.member) = platform::FromQt(b.combo->currentText());
    f.RadioButton_UPA6 = RadioButton_UPA6->isChecked();
    f.RadioButton_Prv6 = !f.RadioButton_UPA6;
    f.SpinEdit_Inv = SpinEdit_Inv->value();
    f.RadioGroup_16 = std::max(0, RadioGroup_16->ItemIndex());
    for (RowGrid& g : m_grids) {
        core::FinishGridEdit(g.grid);
        StateGrid& data = f.*(g.data);
        data.SetRowCount(g.grid->rowCount());
        for (int r = 1; r < g.grid->rowCount(); ++r)
            for (int c = 0; c < g.grid->columnCount(); ++c) data.SetCell(c, r, core::GridCell(g.grid, r, c));
    }
}

// ---- Options kept with the last values

void TFormDocXml::ApplyEInvoiceOptions() {
    const QSignalBlocker a(CheckBox1_Parm), b(CheckBox2_Parm), c(CheckBox1), d(CheckBox_AltriDoc), e(CheckBox_VsPgStr);
    CheckBox1_Parm->setChecked(core::KeepEInvoiceTables);
    CheckBox2_Parm->setChecked(core::KeepEInvoicePaymentTable);
    CheckBox1->setChecked(core::EInvoiceHtmlCopy);
    CheckBox_AltriDoc->setChecked(core::EInvoiceOtherDocumentsOption);
    CheckBox_VsPgStr->setChecked(core::OpenToolsPageForCheck);
}

void TFormDocXml::StoreEInvoiceOptions() {
    core::KeepEInvoiceTables = CheckBox1_Parm->isChecked();
    core::KeepEInvoicePaymentTable = CheckBox2_Parm->isChecked();
    core::IncludeDescriptionOnlyLines = CheckBox3_Parm->isChecked();
    core::MergeDescriptionOnlyLines = CheckBox4_Parm->isChecked();
    core::DiscountAsPercentInXml = CheckBox5_Parm->isChecked();
    core::EInvoiceHtmlCopy = CheckBox1->isChecked();
    core::EInvoiceOtherDocumentsOption = CheckBox_AltriDoc->isChecked();
}

// ---- Opening and closing

bool TFormDocXml::Run(int mode) {
    EInvoiceFormShown = false;
    EInvoiceErrorCount = 0;
    EInvoiceXmlBuilt = false;
    EInvoiceFormExitAction = 0;
    m_mode = mode;
    m_leaving = false;
    CheckBox_Riporta->setChecked(false);
    Button_Dett->setVisible(mode == 0);
    Button_Salva->setVisible(mode == 0);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1_Test), mode == 0);
    PrepareEInvoiceForm();
    if (mode == 0) {
        PageControl1->setCurrentWidget(TabSheet1_Test);
        if (documents::DocumentEditable) CheckBox_AltriDoc->setFocus();
    } else {
        PageControl1->setCurrentWidget(TabSheet3_Xml);
    }
    FillShownPage();
    CheckBox_Riporta->setChecked(true);
    EInvoiceFormShown = true;
    if (g_driver) {
        show();
        g_driver(*this);
        if (isVisible()) close();
        // A driver that left the data refused (too long for the document) ends the opening anyway.
        if (isVisible()) {
            m_leaving = true;
            QDialog::done(QDialog::Rejected);
        }
    } else {
        exec();
    }
    CheckBox_Riporta->setChecked(false);
    core::OpenToolsPageForCheck = CheckBox_VsPgStr->isChecked();
    if (mode == 0) StoreEInvoiceOptions();
    SaveEInvoiceErrorList(MemoLines(Memo_Err));
    EInvoiceFormShown = false;
    FreeLineCopy(m_lines);
    return EInvoiceXmlBuilt && EInvoiceErrorCount == 0;
}

void TFormDocXml::PrepareEInvoiceForm() {
    const LauncherSettings launcher = ReadLauncherSettings();  // sets SigningConfigured
    (void)launcher;
    PrepareEInvoiceData(EInvoiceForm, m_lines);
    ApplyEInvoiceOptions();
    WriteData();
    {
        const QSignalBlocker block(CheckBox_Altre6x);
        CheckBox_Altre6x->setChecked(documents::IsPurchaseDocType() || RadioButton_Prv6->isChecked());
    }
    for (RowGrid& g : m_grids) SetGridTitles(g);
    for (RowGrid& g : m_grids)
        if (g.grid == StringGrid_242 || g.grid == StringGrid_25) FitGridColumns(g);
    Panel5_Test->setEnabled(documents::DocumentEditable);
    const bool build = documents::DocumentEditable && documents::CurrentDocumentType == 1;
    BitBtn1->setVisible(build);
    SpeedButton_Ninv->setVisible(build);
    SpeedButton_PrFile->setVisible(build);
    CheckBox_2110->setVisible(core::EInvoiceFormatVersion == 0);
    ArrangeEInvoicePage();
    SetEInvoiceFormCaption();
    LoadEInvoiceErrorListIntoPage();
    ShowRecipientLabel();
}

void TFormDocXml::SetEInvoiceFormCaption() {
    const std::string caption = BuildEInvoiceWindowCaption();
    setWindowTitle(Q(caption));
    EInvoiceFormCaption = caption;
    BitBtn2->setText(documents::DocumentModified && !Button_Dett->isHidden() ? "Annulla" : "Chiudi");
}

void TFormDocXml::LoadEInvoiceErrorListIntoPage() {
    SetMemoLines(Memo_Err, LoadEInvoiceErrorList(EInvoiceFormCaption));
    SetXmlText(ReadFileLines(BuildEInvoiceFileName(EInvoiceForm)));
    ReloadEInvoiceTree();
    ShowXmlLineText();
}

void TFormDocXml::SetXmlText(std::vector<std::string> lines) {
    // The file is UTF-8; the page shows the program's own text.
    for (std::string& line : lines) line = platform::Utf8ToCp1252(line);
    m_textLines = std::move(lines);
    m_textPending = true;
    FillShownPage();
}

void TFormDocXml::FillShownPage() {
    if (m_textPending && PageControl1->currentWidget() == TabSheet5_Txt) {
        m_textPending = false;
        SetMemoLines(Memo1, m_textLines);
    }
    if (m_treePending && PageControl1->currentWidget() == TabSheet3_Xml) {
        m_treePending = false;
        if (m_treePath.empty()) JvTreeView1->clear();
        else LoadXmlTreeView(m_treePath);
    }
}

void TFormDocXml::CloseEInvoiceFormWithAction(int action) {
    EInvoiceFormExitAction = action;
    close();
}

void TFormDocXml::done(int result) {
    if (!m_leaving) {
        if (EInvoiceFormExitAction == 0) EInvoiceFormExitAction = -10;
        if (m_mode == 0 && documents::DocumentEditable) {
            ReadData();
            // Data that do not fit the document stay in the window, so nothing typed is lost.
            if (!StoreEInvoiceDataInDocument(EInvoiceForm)) {
                EInvoiceFormExitAction = 0;
                return;
            }
        }
        m_leaving = true;
        core::StoreWindowPlacement(this, "FormDocXml");
    }
    QDialog::done(result);
}

void TFormDocXml::closeEvent(QCloseEvent* event) {
    // QDialog's close goes through reject(), and so through done(), which may keep the window open.
    event->ignore();
    reject();
}

void TFormDocXml::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    core::RestoreWindowPlacement(this, "FormDocXml");
    core::ApplyColorScheme(this);
    if (const QScreen* s = screen()) {
        const QRect available = s->availableGeometry();
        if (height() > available.height()) {
            move(x(), available.top() + 1);
            resize(width(), available.height() - 2);
        }
    }
    CenterEInvoicePage();
    for (RowGrid& g : m_grids)
        if (g.grid == StringGrid_242 || g.grid == StringGrid_25) FitGridColumns(g);
}

void TFormDocXml::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    CenterEInvoicePage();
}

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
        Show(w, withholding);
    for (QWidget* w :
         {static_cast<QWidget*>(Cb_TpCas4), static_cast<QWidget*>(Label9), static_cast<QWidget*>(Cb_EsCas4),
          static_cast<QWidget*>(Label10), static_cast<QWidget*>(Ed_RifAmm4)})
        Show(w, fund);
    Panel_RitAcc->setVisible(withholding || fund);

    const bool other = CheckBox_AltriDoc->isChecked();
    height(GroupBox5_Doc, 57, 144, other);
    for (QWidget* w : {static_cast<QWidget*>(Cbt_Divisa4), static_cast<QWidget*>(Label11),
                       static_cast<QWidget*>(CheckBox_Art73), static_cast<QWidget*>(CheckBox_BolVirt),
                       static_cast<QWidget*>(Ed_Rif_126)})
        Show(w, other);
    Show(Ed_21161, other && CheckBox_BolVirt->isChecked() && version10);
    Show(Ed_21162, other && CheckBox_BolVirt->isChecked());
    Show(Ed_Causale, other && version10);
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
    Show(Ed_RagSocV, !personCarrier);
    Show(Ed_NomeV, personCarrier);
    Show(Ed_CognV, personCarrier);

    const bool third = CheckBox_151->isChecked();
    GroupBox_15->setVisible(third);
    height(Panel_15_16, 39, 136, third);
    const bool personThird = CheckBox_15Fis->isChecked();
    Show(Ed_15131_Den, !personThird);
    Show(Ed_15132_Nome, personThird);
    Show(Ed_15133_Cogn, personThird);
    if (third) RadioGroup_16->SetItemIndex(2);
    RadioGroup_16->setEnabled(!third);

    if (CheckBox_2110->isHidden()) {
        const QSignalBlocker block(CheckBox_2110);
        CheckBox_2110->setChecked(false);
    }
    height(Panel_2110, 22, 77, CheckBox_2110->isChecked() || CheckBox_2111->isChecked());
    Show(Ed_2110, CheckBox_2110->isChecked());
    Show(Ed_21111, CheckBox_2111->isChecked());
    Show(Ed_21112, CheckBox_2111->isChecked());
    SpeedButton_21112->setVisible(CheckBox_2111->isChecked());

    const bool others6 = CheckBox_Altre6x->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label_Inv), static_cast<QWidget*>(SpinEdit_Inv),
                       static_cast<QWidget*>(Ed_TitOnor6), static_cast<QWidget*>(Ed_NumEori6),
                       static_cast<QWidget*>(CheckBox_Fis6), static_cast<QWidget*>(Ed_IT6),
                       static_cast<QWidget*>(RadioButton_UPA6), static_cast<QWidget*>(RadioButton_Prv6)})
        Show(w, others6);
    height(GroupBox4_Cess, 58, 99, others6);
    Show(Ed_PecCl1, others6 && RadioButton_Prv6->isChecked());

    height(Panel_24, 22, 182, CheckBox_24->isChecked());
    GroupBox_24->setVisible(CheckBox_24->isChecked());

    const bool detail = CheckBox_Dett->isChecked();
    height(Panel_Dett, 22, 68, detail);
    for (QWidget* w : {static_cast<QWidget*>(Cb_EsigIva5), static_cast<QWidget*>(CheckBox_CodArt5),
                       static_cast<QWidget*>(Label35), static_cast<QWidget*>(Ed_Rif_22115)})
        Show(w, detail);
    Show(Cbt_TipCod5, detail && CheckBox_CodArt5->isChecked());
    Show(Label_TipCod5, detail && CheckBox_CodArt5->isChecked());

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

void TFormDocXml::ShowEInvoiceHelpPage(int page) {
    printing::LoadFormHelpPage(RichEdit_Test, true, "FormDocXml_T", page);
}

// ---- File name, tree and text

void TFormDocXml::ShowEInvoiceFileName() {
    EInvoiceForm.Ed_ProgrFile1 = platform::FromQt(Ed_ProgrFile1->text());
    EInvoiceForm.SpinEdit_Inv = SpinEdit_Inv->value();
    const std::string name = BuildEInvoiceFileName(EInvoiceForm);
    if (!core::IsBlank(name) && platform::FileExists(name)) {
        Edit_nfXml1->setToolTip("File Xml del documento");
        Edit_nfXml1->setText(Q(name));
        Edit_nfXml1->setVisible(true);
        Label_Xml->setText(Q(core::GetFileNameOfPath(name)));
    } else {
        Edit_nfXml1->setVisible(false);
        Edit_nfXml1->clear();
        Label_Xml->clear();
    }
    const bool preview = !Edit_nfXml1->text().isEmpty();
    Button_StXml->setVisible(preview);
    Button_copy->setVisible(preview);
    const bool invoice = documents::CurrentDocumentType == 1;
    Button_contr1->setVisible(preview && invoice);
    Button_Firma->setVisible(preview && core::SigningConfigured && invoice);
    Button_Firma->setEnabled(true);
    Button1x->setVisible(false);
    Label19->setText("Dati aggiuntivi relativi al documento elettronico  " + Edit_nfXml1->text());
}

void TFormDocXml::ReloadEInvoiceTree() {
    const std::string name = BuildEInvoiceFileName(EInvoiceForm);
    m_treePending = true;
    m_treePath = !core::IsBlank(name) && platform::FileExists(name) ? name : std::string();
    FillShownPage();
    ShowEInvoiceFileName();
}

namespace {
void AddTreeItems(QTreeWidgetItem* parent, const XmlTreeNode& node) {
    auto* item = new QTreeWidgetItem(parent, {platform::ToQt(node.text)});
    for (const XmlTreeNode& child : node.children) AddTreeItems(item, child);
}
}  // namespace

void TFormDocXml::LoadXmlTreeView(const std::string& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    XmlTreeNode root;
    std::string error;
    const bool ok = ReadXmlTree(path, root, error);
    JvTreeView1->setUpdatesEnabled(false);
    JvTreeView1->clear();
    if (ok) {
        auto* top = new QTreeWidgetItem(JvTreeView1, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"});
        AddTreeItems(top, root);
        if (CheckBox5->isChecked()) JvTreeView1->expandAll();
        else JvTreeView1->collapseAll();
    }
    JvTreeView1->setUpdatesEnabled(true);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!ok && EInvoiceFormShown) core::ShowErrorT("Nella lettura del file Xml " + path);
}

void TFormDocXml::ShowXmlLineText() {
    const int n = SpinEdit1->value();
    Label2->setText(n >= 1 && size_t(n) <= m_textLines.size() ? Q(m_textLines[size_t(n - 1)]) : QString());
}

// ---- "Crea doc. Xml"

void TFormDocXml::CreateXmlDocument() {
    ReadData();
    EInvoiceFormCaption = platform::FromQt(windowTitle());
    core::EInvoiceHtmlCopy = CheckBox1->isChecked();
    if (!CreateEInvoiceXml(EInvoiceForm, m_lines)) return;
    // The build tidies a few fields (the progressive without blanks, the countries' default).
    WriteData();
    ArrangeEInvoicePage();
    SetXmlText(XmlOutputLines());
    SetMemoLines(Memo_Err, XmlErrorLines);
    ShowXmlLineText();
    ReloadEInvoiceTree();
    const bool clean = EInvoiceErrorCount < 1;
    if (clean) {
        if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheet3_Xml)))
            PageControl1->setCurrentWidget(TabSheet3_Xml);
        core::ShowInfo("FatturaPA in formato XML creata con successo.\n \nAdesso bisogna:\n"
                       "- fare il controllo formale della Fattura sul sito " + EInvoiceCheckPageUrl +
                       "\n- firmare digitalmente la FatturaPA controllata\n"
                       "- inviare la FatturaPA firmata tramite PEC allo SDI");

    } else if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheet2_Err))) {
        PageControl1->setCurrentWidget(TabSheet2_Err);
    }
    // A refused file gets no preview and no HTML copy under the document's name.
    if (clean && !Button_StXml->isHidden() && Button_StXml->isEnabled() && !LastEInvoiceFilePath.empty())
        ShowEInvoicePreview(LastEInvoiceFilePath, BuildDocumentTag(), true, core::EInvoiceHtmlCopy);
    RecordEmissionAfterBuild();
}

// ---- Other controls

void TFormDocXml::PickFromNumberedTable(QLineEdit* edit) {
    const int n = Tag(edit);
    if (n <= 0 || edit->isReadOnly()) return;
    QLabel* label = Panel5_Test->findChild<QLabel*>("Label_" + edit->objectName());
    std::string result;
    core::PickValueFromTable(label ? platform::FromQt(label->text()) : std::string(), "",
                             "Tab" + std::to_string(n) + ".tab", platform::FromQt(edit->text()), false, true, true, -1,
                             result);
    edit->setText(Q(result));
}

void TFormDocXml::ReformatOnExit(QLineEdit* edit) {
    for (const auto& [e, kind] : m_exitFormats) {
        if (e != edit) continue;
        const std::string text = platform::FromQt(edit->text());
        if (kind < 0) {
            if (core::IsNotBlank(text)) edit->setText(Q(core::ReformatOptionalDateText(text)));
        } else {
            edit->setText(Q(core::ReformatNumberTextBlankZero(text, kind)));
        }
    }
}

void TFormDocXml::CheckFiscalIdOnExit(QLineEdit* edit) {
    QLineEdit* country = nullptr;
    if (edit == Ed_CodFiscV || edit == Ed_PivaV) country = Ed_ITV;
    if (edit == Ed_1512_CodFisc || edit == Ed_15112_Iva) country = Ed_15111_IdP;
    if (!country) return;
    // Told once the focus has moved on: a message window opened while the focus changes would run its
    // loop in the middle of Qt's own handling.
    if (IsFiscalIdWrong(core::ResolveCountryCode(platform::FromQt(country->text())), platform::FromQt(edit->text())))
        QMetaObject::invokeMethod(this, [] { core::ShowErrorT("Dati Fiscali errati"); }, Qt::QueuedConnection);
}

void TFormDocXml::PickDateInto(QLineEdit* edit) {
    std::string result;
    admin::RunDateCalculator(platform::FromQt(edit->text()), true, true, result);
    edit->setText(Q(result));
}

void TFormDocXml::LookupOffice() {
    if (RadioButton_Prv6->isChecked()) {
        Ed_CodUf1->setText("0000000");
        return;
    }
    const auto& h = documents::CurrentDocumentHeader.REC;
    const std::string fiscal = core::IsBlank(h.CodiceFisc) ? h.PartitaIva : h.CodiceFisc;
    if (LookupOfficeCode(platform::FromQt(Ed_CodUf1->text()), core::TrimBlanks(fiscal)) && documents::DocumentEditable)
        Ed_CodUf1->setText(Q(ChosenOfficeCode));
}

bool TFormDocXml::eventFilter(QObject* watched, QEvent* event) {
    if (!m_built) return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (watched == RichEdit_Test->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        core::EnlargeInfoPanelPage();
        ShowEInvoiceHelpPage(2111);
        return true;
    }
    // The grids: keys on the grid, mouse on its viewport.
    if (auto* grid = qobject_cast<QTableWidget*>(watched)) {
        if (RowGrid* g = GridFamilyOf(grid); g && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitGridCell(*g, true);
                return true;
            }
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) CommitGridCell(*g, false);
        }
        return QDialog::eventFilter(watched, event);
    }
    if (widget && widget->parentWidget()) {
        if (auto* grid = qobject_cast<QTableWidget*>(widget->parentWidget()); grid && widget == grid->viewport()) {
            RowGrid* g = GridFamilyOf(grid);
            if (g && event->type() == QEvent::MouseButtonDblClick) {
                if (g->rowTable > 0) PickGridRowFromTable(*g);
                else PickFromColumnTable(*g);
                return true;
            }
            if (g && event->type() == QEvent::MouseButtonRelease && g->helpBase > 0 && grid->currentColumn() >= 0)
                ShowEInvoiceHelpPage(g->helpBase + grid->currentColumn());
            return QDialog::eventFilter(watched, event);
        }
    }
    if (widget && event->type() == QEvent::Enter && Tag(widget) > 0) ShowEInvoiceHelpPage(Tag(widget));
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            PickFromNumberedTable(edit);
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            ReformatOnExit(edit);
            CheckFiscalIdOnExit(edit);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDocXml::ConnectEvents() {
    connect(BitBtn1, &QPushButton::clicked, this, [this] { CreateXmlDocument(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { CloseEInvoiceFormWithAction(-10); });
    connect(Button_Dett, &QPushButton::clicked, this, [this] { CloseEInvoiceFormWithAction(-1); });
    connect(Button_Salva, &QPushButton::clicked, this, [this] { CloseEInvoiceFormWithAction(10); });
    connect(Button_Firma, &QPushButton::clicked, this, [this] { CloseEInvoiceFormWithAction(40); });
    connect(Button_StXml, &QPushButton::clicked, this, [this] {
        core::EInvoiceHtmlCopy = CheckBox1->isChecked();
        ShowEInvoicePreview(platform::FromQt(Edit_nfXml1->text()), BuildDocumentTag(), true, core::EInvoiceHtmlCopy);
    });
    connect(Button_ApriCart, &QPushButton::clicked, this, [] { core::ExploreFolder(core::EInvoiceFolder); });
    connect(Button_contr1, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(Edit_nfXml1->text());
        OpenLauncherLink(CheckBox_VsPgStr->isChecked() ? EInvoiceToolsPageUrl : EInvoiceCheckPageUrl);
    });
    connect(JvXPButton4, &QPushButton::clicked, this, [] {
        std::string result;
        admin::RunCalculator("", false, result);
    });
    connect(JvXPButton1, &QPushButton::clicked, this, [] { core::ShowContextHelp("vendite\\fattura_pa.html"); });
    for (QPushButton* b : {Button3, Button5})
        connect(b, &QPushButton::clicked, this,
                [] { core::OpenWithShell(core::BuildHelpFolderPath(core::GetFormatSpecPdfName())); });
    connect(Button4, &QPushButton::clicked, this, [this] {
        const std::string file = core::BuildTempFolderPath("Err_Xml.tmp");
        if (!platform::WriteTextLines(file, MemoLines(Memo_Err))) {
            core::ShowErrorT("Impossibile scrivere il file " + file);
            return;
        }
        core::ShowTextFileDialog("Errori nella creazione del formato elettronico del documento", file, false, true,
                                 false, true);
    });
    connect(Button6, &QPushButton::clicked, this, [this] {
        const std::string path = platform::FromQt(Edit_nfXml1->text());
        if (path.empty()) return;
        if (core::ShowTextFileDialog("Documento in formato elettronico - " + core::GetFileNameOfPath(path), path, true,
                                     true, false, true)) {
            SetXmlText(ReadFileLines(path));
            ShowXmlLineText();
        }
    });
    connect(Button_Mitt, &QPushButton::clicked, this, [] { admin::ShowBusinessSettings(false, false, true); });
    connect(Button_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Edit_nfXml1->text()); });
    connect(BitBtn_Parm, &QPushButton::clicked, this, [this] {
        ReadData();
        SaveEInvoiceDefaults(EInvoiceForm, EInvoiceDefaultsFileName());
    });
    connect(Button1x, &QPushButton::clicked, this, [this] { ReloadEInvoiceTree(); });
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
        if (on) JvTreeView1->expandAll();
        else JvTreeView1->collapseAll();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) { core::EInvoiceHtmlCopy = on; });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { ShowXmlLineText(); });
    const auto newProgressive = [this] {
        Ed_ProgrFile1->setText(Q(documents::BuildXmlFileProgressive(SpinEdit_Inv->value())));
        ShowEInvoiceFileName();
    };
    connect(SpeedButton_PrFile, &QPushButton::clicked, this, newProgressive);
    connect(SpinEdit_Inv, &QSpinBox::valueChanged, this, [this, newProgressive] {
        if (!m_arranging) newProgressive();
    });
    connect(SpeedButton_Ninv, &QPushButton::clicked, this, [this] {
        Ed_NumInvio1->setText(Q(documents::BuildXmlTransmissionProgressive(core::SellerVatNumber)));
    });
    connect(Button_IndPA, &QPushButton::clicked, this, [this] { LookupOffice(); });
    connect(SpeedButton_21112, &QPushButton::clicked, this, [this] { PickDateInto(Ed_21112); });
    connect(SpeedButton_21910, &QPushButton::clicked, this, [this] { PickDateInto(Ed_21910); });
    connect(SpeedButton_21913, &QPushButton::clicked, this, [this] { PickDateInto(Ed_21913d); });
    connect(SpeedButton_2199, &QPushButton::clicked, this, [this] { PickDateInto(Ed_2199d); });
    connect(CheckBox_Fis6, &QCheckBox::toggled, this, [this] { ShowRecipientLabel(); });
    connect(Cb_CondPag6, &QComboBox::currentIndexChanged, this, [this] {
        const int r = StringGrid_242->currentRow();
        if (!CheckBox_Riporta->isChecked() || m_arranging || r < 1) return;
        core::SetGridCell(StringGrid_242, r, 1, LeadingCode4(platform::FromQt(Cb_CondPag6->currentText())));
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet1_Test) ShowEInvoiceHelpPage(2111);
        FillShownPage();
    });
    connect(Button_242c, &QPushButton::clicked, this, [this] {
        ReadData();
        ImportPaymentSchedule(EInvoiceForm, true, true);
        WriteData();
        ArrangeEInvoicePage();
    });
    connect(Button_25_Sel, &QPushButton::clicked, this, [this] { PickAttachmentFile(); });

    // The boxes that open and close the sections.
    for (QCheckBox* box : {CheckBox_AltriDoc, CheckBox_212, CheckBox_213, CheckBox_214, CheckBox_215, CheckBox_216,
                           CheckBox_217, CheckBox_218, CheckBox_25, CheckBox_219, CheckBox_21912, CheckBox_2191,
                           CheckBox_FisV, CheckBox_2110, CheckBox_2111, CheckBox_24, CheckBox_Altre6x, CheckBox_Dett,
                           CheckBox_CodArt5, CheckBox_Parm, CheckBox4_Parm, CheckBox_BolVirt, CheckBox_15Fis,
                           CheckBox_151})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_arranging) ArrangeEInvoicePage();
        });
    for (QRadioButton* r : {RadioButton_UPA6, RadioButton_Prv6})
        connect(r, &QRadioButton::toggled, this, [this] {
            if (!m_arranging) ArrangeEInvoicePage();
        });

    // The grids' companions, found by the names the data page gave them.
    for (RowGrid& g : m_grids) {
        QWidget* panel = g.grid->parentWidget();
        const std::string base = g.grid == StringGrid_Causale ? "Button_Causale"
                                 : g.grid == StringGrid_242   ? "Button_242"
                                 : g.grid == StringGrid_25
                                     ? "Button_25"
                                     : "Button_" + platform::FromQt(g.grid->objectName()).substr(11);
        RowGrid* family = &g;
        if (auto* b = panel->findChild<QPushButton*>(Q(base))) connect(b, &QPushButton::clicked, this, [this, family] {
            AddGridRow(*family);
        });
        const std::string clearAll = g.grid == StringGrid_Causale ? "Button_CausaleA" : base + "a";
        if (auto* b = panel->findChild<QPushButton*>(Q(clearAll)))
            connect(b, &QPushButton::clicked, this, [this, family] { AskClearGridRows(*family); });
        if (auto* b = panel->findChild<QPushButton*>(Q(base + "d")))
            connect(b, &QPushButton::clicked, this, [this, family] {
                ClearGridRow(*family);
                family->grid->setFocus();
            });
        if (auto* b = panel->findChild<QPushButton*>(Q(base + "t")))
            connect(b, &QPushButton::clicked, this, [this, family] { PickFromColumnTable(*family); });
        if (auto* b = panel->findChild<QPushButton*>(Q(base + "b")))
            connect(b, &QPushButton::clicked, this, [this, family] { FitGridColumns(*family); });
    }
}

}  // namespace einvoice
