// The e-invoice window's behaviour: opening and closing, the options kept with the last values, the
// build of the file ("Crea doc. Xml"), the buttons, the fields' own handling (tables, dates, checks on
// exit) and the events of the whole window. The data page's layout is in tform_docxml_page.cpp, the
// row grids and the binding to `EInvoiceForm` in tform_docxml_grids.cpp.
#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <vector>

#include "admin/ui/admin_entries.h"
#include "archives/code_checks.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "printing/ui/info_pane.h"
#include "core/ui/info_windows.h"
#include "core/ui/table_window.h"
#include "core/ui/text_viewer.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "einvoice/built_einvoice.h"
#include "einvoice/ddt_references.h"
#include "einvoice/edited_einvoice.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/emission.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/launcher_settings.h"
#include "einvoice/outside_xml.h"
#include "einvoice/xml_schema.h"
#include "einvoice/staged_build.h"
#include "einvoice/xml_text_writer.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

std::function<void(TFormDocXml&)> g_docxmlLogicDriver;

QStringList LinesOf(const QString& text) { return text.split('\n'); }

// `cutLongLines`: a file's text, whose lines longer than a text view lays out in good time are cut.
void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines, bool cutLongLines = false) {
    std::string text;
    size_t size = 0;
    for (const std::string& l : lines) size += l.size() + 1;
    text.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    memo->setPlainText(cutLongLines ? ShownSourceText(platform::ToQt(text)) : platform::ToQt(text));
}

std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    if (memo->toPlainText().isEmpty()) return lines;
    for (const QString& l : LinesOf(memo->toPlainText())) lines.push_back(platform::FromQt(l));
    return lines;
}

// The lines of a text file (CR LF or LF); none when it cannot be read, nor when it is larger than the
// XML readers take (a file left at the e-invoice's name), whose refusal the tree tells.
std::vector<std::string> ReadFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string bytes;
    if (core::IsBlank(path) || !platform::ReadWholeFile(path, kOutsideXmlMaxBytes, bytes)) return lines;
    const std::string_view text(bytes);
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

// What "OK" in the editor of the file answers for the edited bytes: why they may not replace the file, or
// empty. An edit the build's check refuses is told in the build's words, in the message and on the error page
// (`errorPage`), and kept in "Scartati" as the build keeps a refused file; the editor stays open on it and the
// file stays as it was.
std::string EditedFileRefusal(QPlainTextEdit* errorPage, const std::string& path, std::string_view bytes) {
    if (std::string refusal = EditedXmlRefusal(bytes); !refusal.empty()) return refusal;
    const std::vector<std::string> problems = EditedEInvoiceProblems(bytes);
    if (problems.empty()) return {};
    std::string keptAt;
    const platform::FileResult kept = KeepRefusedEdit(path, bytes, keptAt);
    const std::string name = core::GetFileNameOfPath(path);
    const std::string where = kept ? "Il file non \xE8 da inviare: \xE8 stato salvato per la consultazione come " + keptAt
                                   : "Il testo modificato non \xE8 stato conservato: " + kept.Text();
    const std::string unchanged = "Il file " + name + " resta com'era prima della modifica";
    std::vector<std::string> page{EInvoiceFormCaption, "", ""};
    page.insert(page.end(), problems.begin(), problems.end());
    page.insert(page.end(), {"", where, unchanged});
    SetMemoLines(errorPage, page);
    // The editor is in front of the error page: the message names the faults too, the first ones when many.
    constexpr size_t kToldProblems = 10;
    std::string told = "Il file " + name + " non \xE8 stato salvato: il Sistema di Interscambio lo scarterebbe (" +
                       (problems.size() == 1 ? std::string("1 errore") : std::to_string(problems.size()) + " errori") + "):";
    for (size_t i = 0; i < std::min(problems.size(), kToldProblems); ++i) told += "\n" + problems[i];
    if (problems.size() > kToldProblems)
        told += "\n... e altri " + std::to_string(problems.size() - kToldProblems) + ", elencati nella pagina Errori";
    return told + "\n" + where + ".\n" + unchanged + ": il testo modificato resta nella finestra, per correggerlo.";
}

}  // namespace

void SetDocXmlTestDriver(std::function<void(TFormDocXml&)> driver) { g_docxmlLogicDriver = std::move(driver); }

TFormDocXml& FormDocXml() {
    static TFormDocXml* window = nullptr;
    if (!window) window = new TFormDocXml;
    return *window;
}

TFormDocXml::~TFormDocXml() { FreeLineCopy(m_lines); }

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
    if (g_docxmlLogicDriver) {
        show();
        g_docxmlLogicDriver(*this);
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
    (void)SaveEInvoiceErrorList(MemoLines(Memo_Err));  // told with its cause; the list only helps the next opening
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
    // The window is kept between documents: a cell left current by the last one would take this one's typing
    // in its row, not in the first.
    for (RowGrid& g : m_grids) {
        SetGridTitles(g);
        g.grid->setCurrentCell(-1, -1);
    }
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
    const std::string caption = BuildEInvoiceWindowCaption(m_mode == 0);
    setWindowTitle(Q(caption));
    EInvoiceFormCaption = caption;
    BitBtn2->setText(documents::DocumentModified && !Button_Dett->isHidden() ? "Annulla" : "Chiudi");
}

void TFormDocXml::LoadEInvoiceErrorListIntoPage() {
    SetMemoLines(Memo_Err, LoadEInvoiceErrorList(EInvoiceFormCaption));
    const std::string shown = EInvoiceFileShown(EInvoiceForm);
    SetXmlText(shown.empty() ? std::vector<std::string>{} : ReadFileLines(shown));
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
        SetMemoLines(Memo1, m_textLines, true);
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
    // Left once: a second close neither asks again nor keeps the placement.
    if (m_leaving) {
        QDialog::done(result);
        return;
    }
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
    core::WindowDialog::done(result);
}

void TFormDocXml::closeEvent(QCloseEvent* event) {
    // QDialog's close goes through reject(), and so through done(), which may keep the window open.
    event->ignore();
    reject();
}

void TFormDocXml::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    CenterEInvoicePage();
    for (RowGrid& g : m_grids)
        if (g.grid == StringGrid_242 || g.grid == StringGrid_25) FitGridColumns(g);
}

void TFormDocXml::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    CenterEInvoicePage();
}

// ---- "Crea doc. Xml"

void TFormDocXml::CreateXmlDocument() {
    ReadData();
    EInvoiceFormCaption = platform::FromQt(windowTitle());
    core::EInvoiceHtmlCopy = CheckBox1->isChecked();
    // What fails in the build or its copies is told once, with its file and its cause; success is said
    // only when all of them were written.
    core::CommandFailure failure;
    // The file is staged: what the e-invoice folder, the register and the record hold stays as the saved
    // document has it until a save promotes the build (the print window's documents are saved: at once).
    if (!BeginStagedBuild(EInvoiceForm)) {
        // The error page tells what the message tells.
        if (!LastEInvoiceWriteFailure.Ok())
            SetMemoLines(Memo_Err, {"La fattura elettronica " +
                                        core::GetFileNameOfPath(BuildEInvoiceFileName(EInvoiceForm)) +
                                        " non \xE8 stata creata: " + LastEInvoiceWriteFailure.Text() +
                                        ". Ripetere \"Crea doc. Xml\""});
        return;
    }
    const bool created = CreateEInvoiceXml(EInvoiceForm, m_lines, m_mode == 0 && documents::DocumentEditable);
    if (!created) {
        EInvoiceStagingFolder.clear();
        WriteData();
        // A credit note left without the invoice it corrects: the user is taken to where it is typed.
        if (!MissingLinkedInvoiceWarning(EInvoiceForm).empty() &&
            PageControl1->isTabVisible(PageControl1->indexOf(TabSheet1_Test)))
            ShowLinkedInvoiceRow();
        return;
    }
    // The build tidies a few fields (the progressive without blanks, the countries' default).
    WriteData();
    ArrangeEInvoicePage();
    SetXmlText(XmlOutputLines());
    // A file not written counts among the build's errors.
    const bool accepted = EInvoiceErrorCount < 1;
    // A refused file gets no HTML copy under the document's name. The viewer is not opened over the work:
    // "Anteprima" shows the file when the user asks; only the HTML copy, when kept, is written now.
    if (accepted && !Button_StXml->isHidden() && Button_StXml->isEnabled() && !LastEInvoiceFilePath.empty())
        ShowEInvoicePreview(LastEInvoiceFilePath, BuildDocumentTag(), false, core::EInvoiceHtmlCopy);
    const bool complete = accepted && !LastEInvoiceFilePath.empty() && !failure.Failed();
    EndStagedBuild(complete                                   ? StagedOutcome::Complete
                   : accepted || LastEInvoiceFilePath.empty() ? StagedOutcome::Failed
                                                              : StagedOutcome::Refused);
    // Built in part is not built: the error page says what failed, never that nothing did.
    std::vector<std::string> errors = XmlErrorLines;
    if (accepted && !complete) {
        while (!errors.empty() && (errors.back().empty() || errors.back().find("Nessun errore") == 0))
            errors.pop_back();
        const platform::FileResult cause = failure.Cause();
        errors.push_back("");
        errors.push_back("La fattura elettronica non \xE8 stata creata: " +
                         (cause.Ok() ? std::string("vedere il messaggio mostrato") : cause.Text()) +
                         ". Ripetere \"Crea doc. Xml\"");
    }
    SetMemoLines(Memo_Err, errors);
    ShowXmlLineText();
    ReloadEInvoiceTree();
    // The print window's document is saved as it stands: its build takes its place now.
    if (m_mode == 1) (void)PromoteStagedBuild();
    if (complete && !failure.Failed()) {
        // A file built with warnings (a linked invoice the archive lacks, a type that contradicts the seller)
        // opens on their list, and the message says so: they are what the user has to look at before sending.
        const long warnings = std::count_if(XmlErrorLines.begin(), XmlErrorLines.end(),
                                            [](const std::string& l) { return l.rfind("Attenzione!", 0) == 0; });
        QWidget* page = warnings > 0 ? TabSheet2_Err : TabSheet3_Xml;
        if (PageControl1->isTabVisible(PageControl1->indexOf(page))) PageControl1->setCurrentWidget(page);
        // The document of the editor, changed or new (its e-invoice data too), is kept only by a save: an
        // "Annulla" now would lose it, and the file with it.
        const bool saveLeft = m_mode == 0 && !Button_Salva->isHidden() &&
                              (documents::DocumentModified ||
                               BuildEInvoiceFormState(EInvoiceForm) != documents::CurrentDocumentHeader.REC.sFattutaPa);
        const bool taken =
            !SignedOrSentFileKept().empty() && SignedOrSentStandingKept().state == SendingState::Delivered;
        std::string text = BuildSucceededText(EInvoiceForm.RadioButton_UPA6,
                                              core::GetFileNameOfPath(LastEInvoiceFilePath), saveLeft, !taken);
        if (const std::string& kept = SignedOrSentFileKept(); !kept.empty())
            text += "\n \n" +
                    RebuiltSendingText(kept, SignedOrSentStandingKept(), core::GetFileNameOfPath(LastEInvoiceFilePath));
        if (warnings > 0)
            text += "\n \nAttenzione: prima di inviarla controllare " +
                    (warnings == 1 ? std::string("l'avviso") : "i " + std::to_string(warnings) + " avvisi") +
                    " che la finestra mostra.";
        core::ShowInfo(text);
    } else if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheet2_Err))) {
        PageControl1->setCurrentWidget(TabSheet2_Err);
    }
    // A file that could not be written is the failure told, as the error page tells it, whatever else (the
    // year folder's style sheets) failed before it.
    if (!LastEInvoiceWriteFailure.Ok()) {
        failure.Clear();
        failure.Tell("La fattura elettronica " + core::GetFileNameOfPath(BuildEInvoiceFileName(EInvoiceForm)) +
                         " non \xE8 stata creata: " + LastEInvoiceWriteFailure.Text(),
                     ". Ripetere \"Crea doc. Xml\"");
    }
    // A build that failed left nothing (its staged file was dropped): the message says so, with the cause the
    // error page gives. A file built whole whose promotion failed is not ready to send until a new build.
    if (accepted && failure.Failed()) {
        const std::string what = "La fattura elettronica " +
                                  core::GetFileNameOfPath(BuildEInvoiceFileName(EInvoiceForm)) +
                                  (complete ? " non \xE8 completa" : " non \xE8 stata creata");
        if (const platform::FileResult cause = failure.Cause(); !cause.Ok()) {
            failure.Clear();
            failure.Tell(what + ": " + cause.Text(), ". Ripetere \"Crea doc. Xml\"");
        } else {
            failure.Tell(what, ". Ripetere \"Crea doc. Xml\"");
        }
    }
}

void TFormDocXml::ShowLinkedInvoiceRow() {
    PageControl1->setCurrentWidget(TabSheet1_Test);
    CheckBox_216->setChecked(true);
    ScrollBox1->ensureWidgetVisible(Panel_216);
    StringGrid_216->setFocus();
    StringGrid_216->setCurrentCell(1, 1);
}

// ---- Other controls

void TFormDocXml::ShowEInvoiceHelpPage(int page) {
    printing::LoadFormHelpPage(RichEdit_Test, true, "FormDocXml_T", page);
}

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
        edit->setText(Q(core::ReformatNumberTextBlankZero(platform::FromQt(edit->text()), kind)));
    }
}

void TFormDocXml::CheckFiscalIdOnExit(QLineEdit* edit) {
    QLineEdit* country = nullptr;
    if (edit == Ed_CodFiscV || edit == Ed_PivaV) country = Ed_ITV;
    if (edit == Ed_1512_CodFisc || edit == Ed_15112_Iva) country = Ed_15111_IdP;
    if (!country) return;
    // Told once the focus has moved on: a message window opened while the focus changes would run its
    // loop in the middle of Qt's own handling.
    const std::string code = platform::FromQt(edit->text());
    if (IsFiscalIdWrong(core::ResolveCountryCode(platform::FromQt(country->text())), code)) {
        const std::string text = archives::FiscalDataErrorText(core::FieldCaption(edit), code);
        QMetaObject::invokeMethod(this, [text] { core::ReportError(text); }, Qt::QueuedConnection);
    }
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
        RowGrid* family = GridFamilyOf(grid);
        // A grid reached with Tab or a click beside its rows has no current cell, and the keys typed would go
        // nowhere: typing starts in the first row's first required cell ("N. documento").
        if (family && event->type() == QEvent::FocusIn && grid->currentRow() < 1 && grid->rowCount() > 1)
            grid->setCurrentCell(1, family->required.empty() ? core::GridFixedCols(grid) : family->required.front());
        if (family && ClearCellOnDelete(grid, event)) return true;
        if (RowGrid* g = family; g && event->type() == QEvent::KeyPress) {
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
        connect(b, &QPushButton::clicked, this, [] { OpenLauncherLink(EInvoiceSpecificationsPageUrl); });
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
        // The file is UTF-8 and must stay a FatturaPA text the exchange system takes: an edit is checked as the
        // build checks its file, and one that would be refused does not replace it.
        const core::TextFileFormat xml{
            true, [this, path](std::string_view bytes) { return EditedFileRefusal(Memo_Err, path, bytes); },
            kExchangeMaxFileBytes, kSourceLineLength, kPastedSourceLines};
        if (core::ShowTextFileDialog("Documento in formato elettronico - " + core::GetFileNameOfPath(path), path, true,
                                     true, false, true, xml)) {
            SetMemoLines(Memo_Err, {EInvoiceFormCaption, "", "",
                                    "Nessun errore riscontrato nel file " + core::GetFileNameOfPath(path) +
                                        ", modificato a mano"});
            SetXmlText(ReadFileLines(path));
            ShowXmlLineText();
            ReloadEInvoiceTree();
        }
    });
    connect(Button_Mitt, &QPushButton::clicked, this, [this] {
        // The payment rows that stand for the seller's account follow it when it is changed from here.
        ReadData();
        LeaveSellerAccountBlank(EInvoiceForm);
        admin::ShowBusinessSettings(false, false, true);
        FillSellerAccounts(EInvoiceForm);
        WriteData();
    });
    connect(Button_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Edit_nfXml1->text()); });
    connect(BitBtn_Parm, &QPushButton::clicked, this, [this] {
        ReadData();
        (void)SaveEInvoiceDefaults(EInvoiceForm, EInvoiceDefaultsFileName());  // a failure is told
    });
    connect(Button1x, &QPushButton::clicked, this, [this] { ReloadEInvoiceTree(); });
    connect(CheckBox5, &QCheckBox::toggled, this, [this] { ExpandOrCollapseTree(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) { core::EInvoiceHtmlCopy = on; });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { ShowXmlLineText(); });
    const auto newProgressive = [this] {
        Ed_ProgrFile1->setText(Q(PickFileProgressive(SpinEdit_Inv->value())));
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
        const std::string method = LeadingCode4(platform::FromQt(Cb_CondPag6->currentText()));
        core::SetGridCell(StringGrid_242, r, 1, method);
        std::string bank = core::GridCell(StringGrid_242, r, 6), iban = core::GridCell(StringGrid_242, r, 7);
        if (!FillSellerAccount(method, bank, iban)) return;
        core::SetGridCell(StringGrid_242, r, 6, bank);
        core::SetGridCell(StringGrid_242, r, 7, iban);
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
