// The element editor's look-ups and side windows: the help pane and a field's help file, the colour
// choices, the value tables, search groups, notes, the element's folder and the fiscal code.
#include "archives/ui/tform_inser.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "archives/categories.h"
#include "archives/element_codes.h"
#include "archives/element_notes.h"
#include "archives/field_values.h"
#include "archives/goods_destinations.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_codfis.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/info_documents.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/ui/help_window.h"
#include "core/ui/rich_text.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

namespace {

// Both hooks are empty until SetColourDialogHook or SetFieldHelpEditorHook sets them. While empty,
// the Qt colour dialog and EditRichTextFile are used.
ColourDialogHook g_colourDialog;
FieldHelpEditorHook g_fieldHelpEditor;

bool RunColourDialog(QWidget* parent, int start, int& chosen) {
    // A registered hook takes the place of the dialog and gets the stored value itself, with no
    // RGB conversion.
    if (g_colourDialog) return g_colourDialog(start, chosen);
    // The stored value goes through DelphiColorToRgb before it reaches the Qt dialog.
    const QColor colour = QColorDialog::getColor(QColor::fromRgb(core::DelphiColorToRgb(start)), parent);
    // A cancelled dialog gives an invalid colour: the result is false and `chosen` is left as it
    // was.
    if (!colour.isValid()) return false;
    // Packed back with red in the low byte, then green, then blue. Pure blue (0,0,255) gives
    // 0xFF0000 = 16711680, and pure red gives 255.
    chosen = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    return true;
}

// The small editor used for a field's help file while no other text editor is registered.
void EditRichTextFile(QWidget* parent, const std::string& caption, const std::string& fileName, bool editable) {
    core::WindowDialog dialog(parent, core::WindowFrame().NoColours().HelpPage("anagrafica\\modifica_elemento.html"));
    dialog.setObjectName("TFormHelpCampo");
    dialog.setWindowTitle(platform::ToQt(caption));
    auto* edit = new QTextEdit(&dialog);
    edit->setObjectName("RichEdit1");
    edit->setReadOnly(!editable);
    // An editable file keeps its lines unwrapped. A read-only view wraps them to the window width.
    edit->setLineWrapMode(editable ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    core::LoadRichTextFile(edit, fileName);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* save = buttons->addButton("Salva", QDialogButtonBox::AcceptRole);
    save->setVisible(editable);
    buttons->addButton("Chiudi", QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // Capturing by reference is sound because exec() below does not return until the dialog has
    // closed. On a failed save the dialog stays open.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        // The program folder may be read-only: the user's copy goes under the base folder.
        if (core::SaveRichTextFile(edit, core::WritableProgramFilePath(fileName))) dialog.accept();
        else core::ReportError("Impossibile salvare il file " + fileName);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(640, 480);
    dialog.exec();
}

// The field's help file in the help folder (the user's saved copy first); empty when the field names
// none. Only the base name of the stored name is used, so a name cannot reach outside the folder.
std::string FieldHelpPath(const RecArchivio& a, int field) {
    // Field numbers run from 1 to Arita. Zero or negative values, such as the result for a row
    // without a field, give no path.
    if (field < 1 || field > a.Arita) return {};
    std::string name = core::TrimBlanks(a.DatiCampi[size_t(field)].NFINF);
    // Everything up to the last '/', '\\' or ':' is dropped. For example, "..\\doc\\prezzi"
    // becomes "prezzi".
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    // The name gets ".rtf" and goes into the help folder. The exact spelling on disk is then
    // looked up without regard to case, and callers still check that the file exists.
    const std::string path = core::ReadableProgramFilePath(core::BuildHelpFolderPath(name + ".rtf"));
    return platform::FindPathCaseInsensitive(path);
}

}  // namespace

void SetColourDialogHook(ColourDialogHook hook) { g_colourDialog = std::move(hook); }
void SetFieldHelpEditorHook(FieldHelpEditorHook hook) { g_fieldHelpEditor = std::move(hook); }

void TFormInser::RefreshHelpPane() {
    const int row = StringGridk2->currentRow();
    const int field = FieldOfRow(row);
    const int kind = ComboBox_Vis->currentIndex();
    static const char* const kTabs[] = {"Dato", "Help", "Info", "Note"};
    // Clamping keeps the index inside the four captions, so -1 (nothing selected) shows "Dato".
    PageControl_help->setTabText(0, kTabs[std::clamp(kind, 0, 3)]);
    if (field > 0) {
        const INF_CAMPI& f = archive->DatiCampi[size_t(field)];
        // '#' in the help label shows as a space, followed by the field number. For example,
        // "Prezzo#netto" of field 7 shows "Prezzo netto [7]".
        Label2_help->setText(platform::ToQt(core::ReplaceChar(f.LHELP, '#', ' ') + " [" + core::IntToText(field) + "]"));
        // A field with a value table shows the table comment of the row's value. Other fields show
        // their format text.
        Label2_Tab->setText(platform::ToQt(f.EsisteTabOk ? TableCommentOfRow(row) : core::TrimBlanks(f.LFORM)));
    }
    std::string text;
    QFont font = RichEdit_help->font();
    if (kind == 0) {
        // A non-breaking space (0xA0) follows every character, so "AB" becomes "A\xA0B\xA0" and
        // the value shows spaced out in the large font.
        text = core::InsertAfterEachChar(RowValue(row), "\xA0");
        font.setPointSize(14);
    } else if (kind == 1) {
        font.setPointSize(10);
        RichEdit_help->clear();
        RichEdit_help->setFont(font);
        const std::string help = FieldHelpPath(*archive, field);
        if (!help.empty() && core::FileExistsAt(help)) core::LoadRichTextFile(RichEdit_help, help);
        return;
    } else if (kind == 2) {
        font.setPointSize(10);
        const FieldValues values = CurrentValues();
        // Lists every field with TpInfo above 0 as "name: value". TpInfo 3 and 7 put the value on
        // the next line, and 5 and 7 add a blank line after it.
        for (int n = 1; n <= archive->Arita; ++n) {
            const INF_CAMPI& f = archive->DatiCampi[size_t(n)];
            if (f.TpInfo <= 0) continue;
            if (f.TpInfo == 3 || f.TpInfo == 7) text += f.NomeCampo + ": \n" + values[size_t(n)] + "\n";
            else text += f.NomeCampo + ": " + values[size_t(n)] + "\n";
            if (f.TpInfo == 5 || f.TpInfo == 7) text += "\n";
        }
    } else if (kind == 3 && element && mode != EditorInsert) {
        font.setPointSize(8);
        std::vector<std::string> lines;
        LoadNoteLines(*archive, element->CodiceInt, lines, false);
        for (const std::string& l : lines) text += l + "\n";
    }
    RichEdit_help->setFont(font);
    RichEdit_help->setPlainText(platform::ToQt(text));
}

void TFormInser::OpenFieldHelp() {
    const int field = FieldOfRow(StringGridk2->currentRow());
    std::string path = FieldHelpPath(*archive, field);
    // A field that names no help file has nothing to open.
    if (path.empty()) return;
    if (!core::FileExistsAt(path)) {
        // A new help file starts with one line; the program folder may be read-only, so it is created
        // where the user's copies of program files live.
        path = core::WritableProgramFilePath(path);
        core::EnsureFolder(path.substr(0, path.rfind('/') + 1));
        if (!platform::WriteTextLines(path, {"Help"})) {
            core::ReportError("Impossibile creare il file " + path);
            return;
        }
    }
    const std::string caption = "Help campo: " + archive->DatiCampi[size_t(field)].NomeCampo;
    // The editor runs modally. The refresh afterwards shows the saved text in the help pane.
    if (g_fieldHelpEditor) g_fieldHelpEditor(caption, path, true);
    else EditRichTextFile(this, caption, path, true);
    RefreshHelpPane();
}

void TFormInser::ChooseBackgroundColour() {
    // The background colour is kept in the field iNcColSfo points to. Outside insert and modify
    // mode, or with that number out of range, nothing happens.
    const int field = archive->DAT.iNcColSfo;
    if ((mode != EditorInsert && mode != EditorModify) || field < 1 || field > archive->Arita) return;
    StoreChosenColour(field, backColour);
}

void TFormInser::ChooseArticleColour() {
    const int field = archive->DAT.iNcColArt;
    if ((mode != EditorInsert && mode != EditorModify) || field < 1 || field > archive->Arita) return;
    // The current article colour is the number after '#' in the field's value, read through
    // TextToIntDef.
    StoreChosenColour(field, core::TextToIntDef(core::GetHashSuffixNumber(CurrentValues()[size_t(field)])));
}

// The colour picker opened on `current` (white when none is set), the colour chosen written into `field`.
void TFormInser::StoreChosenColour(int field, int current) {
    int chosen = 0;
    // Values up to 100 count as no colour, and the picker then opens on white.
    if (!RunColourDialog(this, current > 100 ? current : 0xFFFFFF, chosen)) return;
    FieldValues values = CurrentValues();
    const std::string text = core::SetHashSuffixNumber(values[size_t(field)], chosen);
    // A text cut to the field would store another colour: it is refused instead.
    if (chosen < 0 || int(text.size()) > archive->DatiCampi[size_t(field)].LunghCampo) {
        core::ReportError("Colore selezionato errato");
        return;
    }
    values[size_t(field)] = text;
    ShowValues(values);
    changed = true;
    // The new value is on screen and the element is marked changed before the window's colours are
    // applied again.
    ApplyElementColours();
}

void TFormInser::OpenTable() {
    const int row = StringGridk2->currentRow();
    const int field = FieldOfRow(row);
    if (field <= 0) return;
    const bool editing = mode == EditorInsert || mode == EditorModify;
    // The predefined role of the search-groups field differs between article archives and other
    // archives.
    const int groupsRole = archive->DAT.TipoArchArticoliOk ? 58 : 36;
    const INF_CAMPI& f = archive->DatiCampi[size_t(field)];
    if (field == MapPredefinedField(*archive, groupsRole)) {
        std::string groups;
        // The group window opens in every mode, but the chosen path reaches the field only while
        // inserting or modifying.
        if (archives::AssignSearchGroup(archive->NUMARCH, groups) && editing) PutSearchGroup(field, groups);
        return;
    }
    const int d1 = MapPredefinedField(*archive, 25), d2 = MapPredefinedField(*archive, 26),
              d3 = MapPredefinedField(*archive, 27);
    // In the clients archive the three destination fields share one table per client. Its name
    // comes from the element's code, so an element must exist.
    if (archive == ClientsArchive && field > 0 && (field == d1 || field == d2 || field == d3)) {
        if (mode != EditorModify || !element) {
            core::ReportError("La tabella delle \"Destinazioni Merce\" \xE8 visualizzabile solo in fase di modifica del Cliente.");
            return;
        }
        const std::string table = MakeDestinationTableName(element->CodiceInt, archive->TipoArc7);
        FieldValues values = CurrentValues();
        // The current values of the three fields are packed as bar fields in order d1, d2, d3. A
        // field that is not mapped adds an empty part.
        const std::string current = core::EncodeBarField(values[size_t(d1)]) + core::EncodeBarField(d2 > 0 ? values[size_t(d2)] : "") +
                                    core::EncodeBarField(d3 > 0 ? values[size_t(d3)] : "");
        std::string result;
        ChooseDestination("Tabella delle Destinazioni Merce", table, current, result);
        if (DestinationPickConfirmed) {
            // The result is unpacked in the same order, and each part is cut to its field's
            // length. Parts for fields that are not mapped are popped and dropped.
            for (int n : {d1, d2, d3}) {
                const std::string part = core::PopBarField(result);
                if (n >= 1 && n <= archive->Arita) values[size_t(n)] = part.substr(0, size_t(archive->DatiCampi[size_t(n)].LunghCampo));
            }
            ShowValues(values);
            changed = true;
        }
        const std::string path = DestinationTablePath(table);
        if (core::FileExistsAt(path)) {
            // The client's destination table is copied over the ordinary table file of each mapped
            // field that names one, so those fields' comments match it.
            for (int n : {d1, d2, d3}) {
                if (n < 1 || n > archive->Arita || core::TrimBlanks(archive->DatiCampi[size_t(n)].NFTAB).empty()) continue;
                core::CopyTextFile(path, core::TableFilePath(archive->DatiCampi[size_t(n)].NFTAB));
            }
        }
        return;
    }
    std::string table = core::TrimBlanks(f.NFTAB);
    // Size and colour fields of article archives can use a table per category. The category
    // field's value, reformatted, is appended to the table name.
    if (core::AppendCategoryNumber && archive->DAT.TipoArchArticoliOk && IsSizeOrColourField(*archive, field)) {
        const int category = MapPredefinedField(*archive, 16);
        if (category >= 1) table += core::ReformatNumberTextBlankZero(CurrentValues()[size_t(category)], 0);
    }
    std::string picked;
    core::PickValueFromTable(f.NomeCampo, "", table + ".tab", RowValue(row), IsDueDateCodeField(*archive, field),
                             editing, true, GetCategoryKindOfField(*archive, field, true), picked);
    if (core::TablePickConfirmed && editing) {
        // The picked value is cut to the field length, with a negative length treated as 0, and
        // goes in as if typed.
        PutValueAsTyped(row, picked.substr(0, size_t(std::max(0, f.LunghCampo))));
        if (IsDueDateCodeField(*archive, field)) {
            const int pay = archive->DAT.iNcCondPag;
            if (pay >= 1 && pay <= archive->Arita) {
                FieldValues values = CurrentValues();
                // Picking a due-date code also sets the payment-condition field to the table's
                // picked value. Code "300" empties that field instead.
                values[size_t(pay)] = core::TrimBlanks(picked) == "300" ? std::string() : core::TablePickValue;
                ShowValues(values);
            }
        }
    }
    // The table may have been edited in the table window: its comments are looked up again.
    for (int r = 0; r < StringGrid_Tab->rowCount(); ++r) core::SetGridCell(StringGrid_Tab, r, 0, "");
    // Repainting the grid redraws its cells after the comment column was emptied.
    StringGridk2->viewport()->update();
    RefreshHelpPane();
}

void TFormInser::AssignSearchGroup() {
    // `archive` is checked before use here, unlike in the other look-ups, and the field comes from
    // iNcCatRic.
    const int field = archive ? archive->DAT.iNcCatRic : 0;
    if (!archive || field < 1 || field > archive->Arita || (mode != EditorInsert && mode != EditorModify)) return;
    std::string groups;
    if (archives::AssignSearchGroup(archive->NUMARCH, groups)) PutSearchGroup(field, groups);
}

void TFormInser::PutSearchGroup(int field, const std::string& groups) {
    // A group path that SearchGroupPathFits rejects for the field leaves the value unchanged.
    if (!SearchGroupPathFits(*archive, field, groups)) return;
    FieldValues values = CurrentValues();
    values[size_t(field)] = groups;
    ShowValues(values);
    changed = true;
}

void TFormInser::OpenNotes(bool warning) {
    if (!element) return;
    const int notesField = MapPredefinedField(*archive, archive->DAT.NcNote);
    const FieldValues values = CurrentValues();
    // The title is taken from grid row 2 in article archives and from row 0 otherwise.
    const std::string title = RowValue(archive->DAT.TipoArchArticoliOk ? 2 : 0);
    const std::string notes = notesField >= 1 && notesField <= archive->Arita ? values[size_t(notesField)] : "";
    std::string result;
    // Viewing an element shows its notes but does not change them; saving needs the modify right.
    const bool readOnly = mode == EditorView || mode == EditorDelete;
    ShowRecordNotes(title, notes, *archive, element->CodiceInt, warning, result, readOnly);
    // The field changes only when the text coming back differs, cut to the field's length. Only
    // modify mode marks the element changed.
    if (notesField >= 1 && notesField <= archive->Arita && result != notes) {
        const int row = RowOfField(notesField);
        FieldValues fresh = CurrentValues();
        fresh[size_t(notesField)] = result.substr(0, size_t(archive->DatiCampi[size_t(notesField)].LunghCampo));
        ShowValues(fresh);
        if (row >= 0 && mode == EditorModify) changed = true;
    }
    RefreshPages();
    RefreshHelpPane();
}

void TFormInser::OpenFolder() {
    // An element being inserted has no folder yet.
    if (mode == EditorInsert) return;
    FieldValues values = CurrentValues();
    std::string folder;
    // With TpGestCartInCampo at 1 the folder path is kept in a field. Otherwise it is built from
    // the archive, the values and the element's code, or 0 without an element.
    if (archive->DAT.TpGestCartInCampo == 1) {
        const int n = MapPredefinedField(*archive, archive->DAT.NcPrcCrt);
        if (n < 1 || n > archive->Arita) {
            core::ReportError("Campo \"Percorso cartella\" non definito");
            return;
        }
        folder = core::TrimBlanks(values[size_t(n)]);
        // An empty field asks for a folder. The choice is stored only in modify mode, but it is
        // opened in any mode.
        if (folder.empty()) {
            core::ChooseFolder("", "Cartella da associare", folder);
            if (!folder.empty() && (mode == EditorModify)) {
                values[size_t(n)] = folder;
                ShowValues(values);
                changed = true;
            }
        }
    } else {
        folder = GetElementFolderPath(*archive, values, element ? element->CodiceInt : 0);
    }
    if (folder.empty()) return;
    // Only folders inside the archive folder are opened: a stored path cannot open anything else.
    if (!IsFolderInsideArchives(folder)) {
        core::ReportError("Cartella non valida: " + folder);
        return;
    }
    core::ExploreFolder(folder);
}

void TFormInser::FiscalCodeButton() {
    const bool editing = mode == EditorInsert || mode == EditorModify;
    FieldValues values = CurrentValues();
    // In article archives this button makes the next barcode instead of a fiscal code, and only
    // while editing.
    if (archive->DAT.TipoArchArticoliOk) {
        if (!editing) return;
        const int b = archive->DAT.NumCCodBarAuto;
        // ComputeNextBarcode advances UltimoCodBar. The field is written only when it succeeds and
        // the barcode field is mapped.
        if (ComputeNextBarcode(*archive, archive->DAT.UltimoCodBar) && b >= 1 && b <= archive->Arita) {
            values[size_t(b)] = std::to_string(static_cast<long long>(archive->DAT.UltimoCodBar));
            ShowValues(values);
            changed = true;
        }
        SaveSharedArchiveOptions(*archive);
        // Copying the counter into PrecCodBar keeps SaveElement, which saves these options only
        // when the two differ, from saving them again.
        archive->DAT.PrecCodBar = archive->DAT.UltimoCodBar;
        return;
    }
    // Reads the value of a predefined role's field, or an empty string when the role has no field
    // in this archive.
    auto value = [&](int p) {
        const int n = MapPredefinedField(*archive, p);
        return n >= 1 && n <= archive->Arita ? values[size_t(n)] : std::string();
    };
    std::string result;
    OpenFiscalCodeCalculator(value(1), value(4), value(10), editing, result);
    const int n = MapPredefinedField(*archive, 10);
    // The calculator's result is stored into the role-10 field only while editing, and only when
    // it differs from what is already there.
    if (editing && n >= 1 && n <= archive->Arita && result != values[size_t(n)]) {
        values[size_t(n)] = result;
        ShowValues(values);
        changed = true;
    }
}

}  // namespace archives
