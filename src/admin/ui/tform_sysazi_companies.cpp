// "Dati Azienda": its logos (shown, imported, pasted, cleared and saved as pictures) and its companies
// page (the list of companies, a new one, one edited). The window itself is in tform_sysazi.cpp.
#include "admin/ui/tform_sysazi.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include "archives/code_checks.h"
#include "admin/settings_rules.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/settings_controls.h"
#include "core/settings_save.h"
#include "core/command_failure.h"
#include "core/ui/date_fields.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/picture_files.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/line_articles.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace admin {

// ---- Logos

void TFormSysAzi::ShowLogo(int which) {
    // Index 0 shows in Image1 and any other index in Image2. The picture is fitted into the
    // label's minimum size with its proportions kept, so a 400x100 logo in a 200x200 label is
    // drawn at 200x50.
    QLabel* image = which == 0 ? Image1 : Image2;
    const QImage& logo = m_logos[size_t(which)];
    // A null logo empties the label, so a picture shown earlier does not stay on screen.
    if (logo.isNull()) {
        image->setPixmap(QPixmap());
        return;
    }
    image->setPixmap(QPixmap::fromImage(logo).scaled(image->minimumSize(), Qt::KeepAspectRatio));
}

// Nothing is written here: the picture replaces only the in-memory copy and is marked as changed.
// SaveChangedLogos writes it later, so "Annulla" leaves the files as they were.
void TFormSysAzi::ImportLogo(int which) {
    std::string chosen = core::RunFileDialog(
        false, "Selezionare il proprio logo da inserire", core::BuildPath(core::ServerFolder, "Logo1.bmp"),
        "File Immagine|*.jpg;*.jpeg;*.bmp;*.png|File jpeg|*.jpg;*.jpeg|File PNG|*.png|File BitMap|*.bmp");
    // A cancelled file dialog gives a blank name, and the logo stays unchanged.
    if (core::IsBlank(chosen)) return;
    // A name typed without an extension is taken as .bmp, so the existence check tests that file.
    chosen = core::AddDefaultExtension(chosen, "bmp");
    if (!core::FileExistsAt(chosen)) return;
    // Every accepted format goes through the bitmap conversion, and the picture is read back from
    // the file the conversion returns.
    const std::string bitmap = core::ConvertPictureToBitmapFile(chosen);
    QImage picture(platform::ToQtPath(bitmap));
    if (picture.isNull()) {
        core::ReportError("Immagine non leggibile: " + chosen);
        return;
    }
    // The previous logo is replaced only after the new picture has been read successfully.
    m_logos[size_t(which)] = picture;
    // A non-empty name marks the logo to be saved under "Logo1" or "Logo1-f". An empty name means
    // unchanged, so `which` must be 0 or 1.
    m_changedLogos[size_t(which)] = kLogoNames[which];
    ShowLogo(which);
}

void TFormSysAzi::PasteLogo(int which) {
    const QImage picture = QApplication::clipboard()->image();
    // A clipboard without an image gives a null QImage, and only a warning results.
    if (picture.isNull()) {
        core::ShowWarningT("L\x92immagine contenuta negli appunti non \xE8 compatibile");
        return;
    }
    m_logos[size_t(which)] = picture;
    m_changedLogos[size_t(which)] = kLogoNames[which];
    ShowLogo(which);
}

// Clearing stores an all-white picture instead of removing the file. Saving then overwrites the
// bitmap, and the old one is kept as its "sav" copy.
void TFormSysAzi::ClearLogo(int which) {
    QLabel* image = which == 0 ? Image1 : Image2;
    // The blank keeps the size of the current logo. Without a logo it takes the label's minimum
    // size.
    const QSize size = m_logos[size_t(which)].isNull() ? image->minimumSize() : m_logos[size_t(which)].size();
    QImage blank(size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    m_logos[size_t(which)] = blank;
    m_changedLogos[size_t(which)] = kLogoNames[which];
    ShowLogo(which);
}

// Logo 0 is saved before logo 1, and the loop stops at the first failure. After that failure the
// later logo is not tried and false is returned.
bool TFormSysAzi::SaveChangedLogos() {
    for (size_t i = 0; i < 2; ++i) {
        if (!m_changedLogos[i].empty() && !SaveLogoPicture(m_logos[i], m_changedLogos[i])) return false;
    }
    return true;
}

// The picture is encoded to BMP in memory first, so an encoding failure returns before any file is
// touched.
bool SaveLogoPicture(const QImage& picture, const std::string& name) {
    using namespace core;
    const std::string path = BuildPath(ServerFolder, name + ".bmp");
    const std::string saved = BuildPath(ServerFolder, name + "sav.bmp");
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "BMP")) {
            ReportError("Nel salvataggio del logo " + path);
            return false;
        }
    }
    // The old picture is kept whole under its "sav" name: the two files are replaced together (with the
    // rest of the command's settings when a save is open), each in one rename.
    SettingsSave save;
    // With no existing file there is nothing to keep, and only the new picture is written.
    if (FileExistsAt(path)) {
        std::string old;
        // The existing file is found whatever the case of its name, and it is read with no size
        // limit.
        if (const platform::FileResult read =
                platform::ReadWholeFile(platform::FindPathCaseInsensitive(path), size_t(-1), old);
            !read) {
            ReportFileFailure(read, "Logo non salvato");
            return false;
        }
        // The old bytes go to the name with "sav" appended, for example "Logo1sav.bmp".
        if (!SaveSettingsText(saved, std::move(old), "Logo non salvato", path)) return false;
    }
    // Commit is reached only when both texts were accepted, so a refused write never commits.
    return SaveSettingsText(path, std::string(bytes.constData(), size_t(bytes.size())), "Logo non salvato") &&
           save.Commit();
}

// ---- Companies

void TFormSysAzi::FillCompanyGrid() {
    // FillCompanyRows fills the list and also sets the ask-at-start flag, which then ticks
    // CheckBox2.
    bool ask = false;
    const std::vector<core::CompanyEntry> rows = core::FillCompanyRows(ask);
    // Row 0 holds the titles, so three companies need four rows.
    StringGrid1->setRowCount(static_cast<int>(rows.size()) + 1);
    const char* titles[4] = {"N.", "Descrizione", "S/N.", "Cartella di Lavoro"};
    for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, 0, c, titles[c]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        // Column 0 numbers the companies from 1, matching their grid row; the third company shows
        // "3".
        core::SetGridCell(StringGrid1, r, 0, std::to_string(r));
        core::SetGridCell(StringGrid1, r, 1, rows[i].name);
        core::SetGridCell(StringGrid1, r, 2, rows[i].flag);
        core::SetGridCell(StringGrid1, r, 3, rows[i].folder);
    }
    core::RefreshGridFixedCells(StringGrid1);
    CheckBox2->setChecked(ask);
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(1, 260);
    StringGrid1->setColumnWidth(2, 40);
    StringGrid1->setColumnWidth(3, 260);
    // The first company's name cell becomes current, and the active box reflects that company's
    // flag.
    StringGrid1->setCurrentCell(1, 1);
    RefreshActiveBox();
}

// Grid rows 1 onward become entries in order, so entry index i is grid row i + 1. Each entry gets
// the trimmed name, folder and flag cells.
std::vector<core::CompanyEntry> TFormSysAzi::CompanyRows() const {
    std::vector<core::CompanyEntry> rows;
    for (int r = 1; r < StringGrid1->rowCount(); ++r) {
        rows.push_back({core::TrimBlanks(core::GridCell(StringGrid1, r, 1)), core::TrimBlanks(core::GridCell(StringGrid1, r, 3)),
                        core::TrimBlanks(core::GridCell(StringGrid1, r, 2))});
    }
    return rows;
}

bool TFormSysAzi::AskCompanyEachStartChecked() const { return CheckBox2->isChecked(); }

void TFormSysAzi::RefreshActiveBox() {
    const int row = StringGrid1->currentRow();
    // With no current row, or the title row current, the box shows "active". Otherwise the flag
    // cell decides: NewCompany and EditCompany write "" for active and "N" for inactive.
    const bool active = row < 1 || core::IsCompanyFlagActive(core::GridCell(StringGrid1, row, 2));
    CheckBox2c->setChecked(active);
    Label_NonAttiva->setVisible(!active);
}

void TFormSysAzi::CompanyGridEnter() {
    const int row = StringGrid1->currentRow();
    if (row < 1) return;
    // Enter on the number or name column checks the names for duplicates. Enter on another column
    // refreshes the active box and moves back to the name column.
    if (StringGrid1->currentColumn() <= 1) {
        core::CheckCompanyNamesUnique(CompanyRows());
    } else {
        RefreshActiveBox();
        StringGrid1->setCurrentCell(row, 1);
    }
    // Enter then moves one row down in the same column, unless the current row is the last one.
    if (row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, StringGrid1->currentColumn());
}

void TFormSysAzi::NewCompany() {
    // The row is added only for a confirmed company: an empty row would be written as a company.
    if (!core::EditCompanyEntry("", "", true) || core::IsBlank(core::EditedCompanyName)) return;
    // The new row takes the old row count as its index: with three companies (four rows) it
    // becomes row 4, numbered "4".
    const int row = StringGrid1->rowCount();
    StringGrid1->setRowCount(row + 1);
    core::SetGridCell(StringGrid1, row, 0, std::to_string(row));
    core::SetGridCell(StringGrid1, row, 1, core::EditedCompanyName);
    core::SetGridCell(StringGrid1, row, 2, core::EditedCompanyActive ? "" : "N");
    core::SetGridCell(StringGrid1, row, 3, core::EditedCompanyFolder);
    core::RefreshGridFixedCells(StringGrid1);
    // Only the lowest added row is kept. IsNewCompanyRow treats every entry from that row on as
    // new, so with a first new row of 4, entries 3 and up are new.
    m_firstNewRow = std::min(m_firstNewRow, row);
    core::CheckCompanyNamesUnique(CompanyRows());
    StringGrid1->setCurrentCell(row, 1);
    RefreshActiveBox();
}

// The edited row keeps its number and its place relative to m_firstNewRow. A company added in this
// window therefore stays new after being edited.
void TFormSysAzi::EditCompany() {
    const int row = StringGrid1->currentRow();
    if (row < 1) return;
    // A cancelled edit leaves the row unchanged.
    if (!core::EditCompanyEntry(core::GridCell(StringGrid1, row, 1), core::GridCell(StringGrid1, row, 3),
                                core::IsCompanyFlagActive(core::GridCell(StringGrid1, row, 2))))
        return;
    core::SetGridCell(StringGrid1, row, 1, core::EditedCompanyName);
    core::SetGridCell(StringGrid1, row, 2, core::EditedCompanyActive ? "" : "N");
    core::SetGridCell(StringGrid1, row, 3, core::EditedCompanyFolder);
    core::CheckCompanyNamesUnique(CompanyRows());
    RefreshActiveBox();
}

}  // namespace admin
