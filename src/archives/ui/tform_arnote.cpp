/*
 * Builds the notes window and opens it on an element's notes, either for editing or as a warning.
 * ShowRecordNotes reads the archive's TpVisMessNote: with warningOnly, 0 shows nothing, 2 shows an
 * information message, 3 shows a message box, and any other value opens the window in warning
 * form. The window gets the full note lines, and the edit controls are hidden when it is not
 * editable. It then runs modally, or through the test driver. After OK the lines pass through
 * TypedLines and are saved with SaveNoteLines. The zoom is shared through NotesWindowZoom, which
 * is read on opening and written both by ApplyZoom and after closing.
 */
#include "archives/ui/tform_arnote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "archives/element_codes.h"
#include "archives/element_notes.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"

namespace archives {

namespace {
// When set, this driver runs instead of exec(), and its return value stands for the user's answer.
ArNoteTestDriver g_arnoteDriver;

}  // namespace

void SetArNoteTestDriver(ArNoteTestDriver driver) { g_arnoteDriver = std::move(driver); }

TFormArNote::TFormArNote(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("anagrafica\\note.html")) {
    setObjectName("TFormArNote");
    setWindowTitle("Note");
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setAcceptRichText(false);
    Label_Avviso1 = core::MakeLabel(this, "Label_Avviso1", "A V V I S O");
    Label_Avviso2 = core::MakeLabel(this, "Label_Avviso2", "A V V I S O");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "&OK");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Copia in");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Incolla da");
    BitBtn5 = core::MakeButton(this, "BitBtn5", "Stampa");
    SpeedButton2 = core::MakeButton(this, "SpeedButton2", "...");
    SpeedButton2->setToolTip(platform::ToQt("Visualizza la tabella con delle frasi di default"));
    Button_Ingr = core::MakeButton(this, "Button_Ingr", "Zoom +");
    Button_Ridc = core::MakeButton(this, "Button_Ridc", "Zoom -");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RichEdit1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label_Avviso1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, SpeedButton2, Button_Ingr, Button_Ridc})
        bottom->addWidget(b);
    bottom->addWidget(Label_Avviso2);
    layout->addLayout(bottom);
    resize(620, 420);

    // Copy and paste both use this one file in the exchange folder, so it stays there after the
    // window closes.
    const std::string clip = core::BuildPath(core::ExchangeFolder, "App_Note.tmp");
    // The text reaches the notes only as their record holds it; a refused one keeps the window open.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        std::vector<std::string> lines;
        if (!TypedLines(lines)) return;
        SetLines(lines);  // as recorded, so that reading it again tells nothing more
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this, clip] {
        std::vector<std::string> lines;
        if (!TypedLines(lines)) return;
        // Copying also goes through TypedLines, so a refused character stops the copy and nothing
        // is written.
        if (!platform::WriteTextLines(clip, lines)) core::ShowErrorWith("Nella scrittura del file: ", clip);
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this, clip] {
        std::vector<std::string> lines;
        // A failed read leaves the text as it is.
        if (platform::ReadTextLines(clip, lines)) SetLines(lines);
    });
    // The print dialog, then the note as it stands, under the job name "Stampa".
    connect(BitBtn5, &QPushButton::clicked, this, [this] {
        // When RunGridPrintDialog returns false, nothing is printed.
        if (!printing::RunGridPrintDialog(this, 0)) return;
        QPrinter& printer = printing::ProgramPrinter();
        printer.setDocName(QStringLiteral("Stampa"));
        RichEdit1->document()->print(&printer);
    });
    connect(Button_Ingr, &QPushButton::clicked, this, [this] {
        // There is no upper limit, and each step adds 2 points to the font: 100 becomes 120, which
        // gives 12 points.
        zoom += 20;
        ApplyZoom();
    });
    connect(Button_Ridc, &QPushButton::clicked, this, [this] {
        // Starting from 100 the steps are 80, 60 and 40, and it stops there. ApplyZoom still runs
        // on an unchanged value.
        if (zoom > 40) zoom -= 20;
        ApplyZoom();
    });
}

void TFormArNote::ApplyZoom() {
    // The value is shared at once, so later windows follow the buttons even before this one
    // closes.
    NotesWindowZoom = zoom;
    QFont f = RichEdit1->font();
    // The font is 10 points scaled by the zoom percent, with a floor of 4: zoom 60 gives 6.0, and
    // zoom 30 gives 3.0, which is raised to 4.
    f.setPointSizeF(std::max(4.0, 10.0 * zoom / 100.0));
    RichEdit1->setFont(f);
}

std::vector<std::string> TFormArNote::Lines() const {
    std::vector<std::string> lines;
    const QString text = RichEdit1->toPlainText();
    // An empty editor gives no lines at all, where splitting would have given one empty line.
    if (text.isEmpty()) return lines;
    // The text is split only on '\n' and no character is checked, unlike TypedLines.
    for (const QString& l : text.split('\n')) lines.push_back(platform::FromQt(l));
    return lines;
}

bool TFormArNote::TypedLines(std::vector<std::string>& lines) const {
    return core::TypedLinesOf(RichEdit1, RichEdit1->toPlainText(), "Note", lines);
}

void TFormArNote::SetLines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& l : lines) list << platform::ToQt(l);
    RichEdit1->setPlainText(list.join('\n'));
}

void ShowRecordNotes(const std::string& title, const std::string& noteText, RecArchivio& archive, int code,
                     bool warningOnly, std::string& result, bool readOnly) {
    // result keeps the incoming text on every path that saves nothing.
    result = noteText;
    const int mode = archive.DAT.TpVisMessNote;
    if (warningOnly) {
        const std::string warning = MakeNoteWarningText(noteText);
        // When the mode is 1 or any value other than 0, 2 and 3, control falls through to the
        // window in warning form.
        if (mode == 0) return;
        if (mode == 2) {
            core::ShowInfo(warning);
            return;
        }
        if (mode == 3) {
            core::ShowMessageBox("Avviso", warning, true);
            return;
        }
    }
    TFormArNote window;
    window.setWindowTitle(platform::ToQt("Note di : " + title));
    // The background is the archive kind's colour as six zero-padded hex digits: a value of 0xFF
    // gives "#0000ff".
    window.RichEdit1->setStyleSheet(
        QString("background-color: #%1").arg(core::DelphiColorToRgb(GetArchiveKindColour(archive.TipoArc7, true)),
                                            6, 16, QChar('0')));
    // A stored zoom of 0 or less leaves the default of 100.
    if (NotesWindowZoom > 0) window.zoom = NotesWindowZoom;
    std::vector<std::string> lines;
    // The window shows the full stored lines, not noteText; noteText only seeds result.
    LoadNoteLines(archive, code, lines, true);
    window.SetLines(lines);
    // Warning form and readOnly both lock the editor and hide OK, paste and default phrases, and
    // "Annulla" becomes "Chiudi".
    const bool editable = !warningOnly && !readOnly;
    window.RichEdit1->setReadOnly(!editable);
    window.Label_Avviso1->setVisible(warningOnly);
    window.Label_Avviso2->setVisible(warningOnly);
    window.BitBtn1->setVisible(editable);
    window.BitBtn4->setVisible(editable);
    window.SpeedButton2->setVisible(editable);
    if (!editable) window.BitBtn2->setText("Chiudi");
    // In warning form, copy and zoom are hidden as well, and the keyboard focus goes to the close
    // button.
    if (warningOnly) {
        window.BitBtn3->hide();
        window.Button_Ingr->hide();
        window.Button_Ridc->hide();
        window.BitBtn2->setFocus();
    }
    // The phrase table belongs to an archive and a company: archive 7 gives "TabNote_007",
    // followed by the company suffix and ".tab".
    const std::string phrases = "TabNote_" + core::IntToZeroPaddedText(archive.NUMARCH, 3) +
                                core::GetCompanyFileSuffix() + ".tab";
    // The window is captured by reference, and the connection ends when the window is destroyed at
    // the end of this function.
    QObject::connect(window.SpeedButton2, &QPushButton::clicked, &window, [&window, phrases] {
        std::string picked;
        core::PickValueFromTable("Annotazioni", "", phrases, "", false, true, true, -1, picked);
        // A phrase is inserted at the cursor with a space on each side, only when the pick was
        // confirmed and is not blank.
        if (core::TablePickConfirmed && !core::TrimBlanks(picked).empty())
            window.RichEdit1->insertPlainText(platform::ToQt(" " + picked + " "));
    });
    const int answer = g_arnoteDriver ? g_arnoteDriver(window) : window.exec();
    // The zoom is written back whatever the answer.
    NotesWindowZoom = window.zoom;
    // Cancel, or any non-editable mode, saves nothing.
    if (answer != QDialog::Accepted || !editable) return;
    std::vector<std::string> newLines;
    // OK already replaced the text with its recorded form, so reading it again here gives the
    // lines OK accepted.
    if (!window.TypedLines(newLines)) return;
    // result changes only when the save succeeds, and then becomes the summary built from the new
    // lines.
    if (SaveNoteLines(archive, code, newLines)) result = BuildNoteSummary(newLines);
}

}  // namespace archives
