#include "documents/ui/tform_ftdesc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "core/text_lists.h"
#include "core/typed_text.h"
#include "documents/document_records.h"
#include "documents/line_editing.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace documents {

namespace {
std::function<int(TFormFtDesc&)> g_ftdescDriver;
constexpr int MinimumWidth = 354;
constexpr const char* TextFilter = "File di testo|*.txt|Tutti i file|*.*";

// The memo's text of lines in the program's code page.
QString MemoText(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines) shown << platform::ToQt(line);
    return shown.join('\n');
}
}  // namespace

void SetFtDescTestDriver(std::function<int(TFormFtDesc&)> driver) { g_ftdescDriver = std::move(driver); }

TFormFtDesc::TFormFtDesc(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("TFormFtDesc").HelpPage("vendite\\test3_fatture.html")) {
    setObjectName("TFormFtDesc");
    setWindowTitle("Inserisci descrizione lunga");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Label1 = core::MakeLabel(this, "Label1", "L  -  ");
    Label1->setToolTip("Numero di Linee e di caratteri di cui è composto il testo digitato");
    Label2 = core::MakeLabel(this, "Label2", "Max lunghezza righe");
    SpinEdit1 = core::MakeSpin(this, "SpinEdit1", 0, 9999);
    SpinEdit1->setToolTip("Indica il massimo numero di caratteri che devono avere le righe riportate nel documento");
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Apertura auto");
    CheckBox1->setToolTip("Consente di aprire automaticamente la finestra per l'inserimento della descrizione su più "
                          "righe");
    CheckBox2 = core::MakeCheck(this, "CheckBox2", "Mantieni il ritorno daccapo");
    CheckBox2->setToolTip("Indica che su vuole mantenere il ritorno daccapo così come risulta in questa finestra");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Leggi");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Salva");

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label2);
    top->addWidget(SpinEdit1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);
    boxes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(480, 320);
    // The text goes into the descriptions of document lines, whose record separates its texts with "~".
    core::ReserveCharacters(this, "~");

    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { RefreshCounter(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] {
        Memo1->setLineWrapMode(CheckBox2->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        RefreshCounter();
    });
    // The text leaves the window only as the line's record holds it, shown so; a refused one keeps it open.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        std::vector<std::string> lines;
        if (!TypedLines(lines)) return;
        Memo1->setPlainText(MemoText(lines));
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ReadFromFile(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { SaveToFile(); });
    RefreshCounter();
}

std::vector<std::string> TFormFtDesc::Lines() const {
    std::vector<std::string> lines;
    const QString text = Memo1->toPlainText();
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split('\n')) lines.push_back(platform::FromQt(line));
    return lines;
}

bool TFormFtDesc::TypedLines(std::vector<std::string>& lines) const {
    return core::TypedLinesOf(Memo1, Memo1->toPlainText(), LineTextFieldName(LineTextDescription), lines);
}

void TFormFtDesc::RefreshCounter() {
    const std::vector<std::string> lines = Lines();
    // The whole text counts each line break as the two characters it takes in a file.
    size_t characters = 0;
    for (const std::string& line : lines) characters += line.size();
    if (lines.size() > 1) characters += 2 * (lines.size() - 1);
    Label1->setText(QString("Linee %1   car. %2").arg(lines.size()).arg(characters));
}

void TFormFtDesc::ReadFromFile() {
    const std::string path =
        core::RunFileDialog(false, "Leggi", core::ResolveFolderOrData(core::SharedDataFolder), TextFilter);
    if (path.empty()) return;
    // A text another program wrote (UTF-8) comes in as the record will hold it, told; one with a character
    // that has no Latin form is refused, naming the line.
    std::vector<std::string> read;
    std::string notice;
    const core::ImportedFile result = core::ReadImportedTextLines(path, read, notice);
    if (result == core::ImportedFile::Unreadable) {
        core::ShowErrorWith("Nell'apertura del file: ", path);
        return;
    }
    if (!core::TellImportedFile(result, path, notice)) return;
    Memo1->setPlainText(MemoText(read));
}

void TFormFtDesc::SaveToFile() {
    // The file holds what the record would: the text goes through the typed-text routine first, and a
    // character with no Latin form is refused naming the field, as on OK, before a file is asked for.
    std::vector<std::string> lines;
    if (!TypedLines(lines)) return;
    const std::string path = core::AskFileNameToWrite("Salva", core::FolderToPropose(core::SharedDataFolder),
                                                      TextFilter, "txt", core::SavedExtension::AddedIfNone);
    if (path.empty()) return;
    platform::TextWriter writer;
    if (!writer.Open(path)) {
        core::ShowErrorWith("Nella scrittura del file: ", path);
        return;
    }
    for (const std::string& line : lines) writer.WriteLine(line);
    if (!writer.Commit()) core::ShowErrorWith("Nella scrittura del file: ", path);
}

void TFormFtDesc::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    if (width() < MinimumWidth) resize(MinimumWidth, height());
}

void TFormFtDesc::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (event->size().width() < MinimumWidth) resize(MinimumWidth, height());
    RefreshCounter();
}

namespace {
TFormFtDesc* g_longDescriptionWindow = nullptr;
}

TFormFtDesc* FormFtDesc() {
    if (!g_longDescriptionWindow) g_longDescriptionWindow = new TFormFtDesc;
    return g_longDescriptionWindow;
}

void FreeLongDescriptionWindow() {
    delete g_longDescriptionWindow;
    g_longDescriptionWindow = nullptr;
    g_ftdescDriver = nullptr;
}

bool EditLongDescription(const std::string& text, int32_t& maxLineLength) {
    std::vector<std::string> lines;
    if (!core::IsBlank(text)) {
        std::string list = text;
        while (!list.empty()) lines.push_back(core::PopBarField(list));
    }
    return EditLongDescription(lines, maxLineLength);
}

bool EditLongDescription(const std::vector<std::string>& lines, int32_t& maxLineLength) {
    TFormFtDesc& w = *FormFtDesc();
    w.Memo1->setPlainText(MemoText(lines));
    w.SpinEdit1->setValue(maxLineLength);
    w.CheckBox1->setChecked(core::LongDescriptionOption);
    w.Memo1->setFocus();
    w.RefreshCounter();
    const int answer = g_ftdescDriver ? g_ftdescDriver(w) : w.exec();
    const bool ok = answer == QDialog::Accepted;
    if (ok) maxLineLength = w.SpinEdit1->value();
    core::LongDescriptionOption = w.CheckBox1->isChecked();
    KeepLineBreaks = w.CheckBox2->isChecked();
    return ok;
}

}  // namespace documents
