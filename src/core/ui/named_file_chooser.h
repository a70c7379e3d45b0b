#pragma once
// "Gestione configurazioni": lists the named files of one kind (saved searches, filters, layouts),
// lets the user pick one to load, type a name to store under, and delete files.
#include <QDialog>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace core {

class TFormScNfil : public WindowDialog {
public:
    // With `appends` a name stored under is added to, never replaced: nothing is asked about it.
    TFormScNfil(const std::string& folder, const std::string& ext, const std::string& prefix,
                const std::string& extraExts, bool storeMode, bool allowDelete, QWidget* parent = nullptr,
                bool appends = false);

    QListWidget* ListBox1;
    QGroupBox* GroupBox_Nome;
    QLineEdit* Edit1;      // the name typed for storing
    QLabel* Label_Nome;    // the name selected, when choosing
    QLineEdit* Edit2;      // "Cerca ..."
    QPushButton* BitBtn1;  // confirm
    QPushButton* BitBtn2;  // "Annulla"
    QPushButton* Button_Load;
    QPushButton* Button_canc;
    QPushButton* Button_Piu;
    QPushButton* Button_Meno;
    QCheckBox* CheckBox1;  // ask before deleting
    QCheckBox* CheckBox2;  // delete the previous rows too

    void FillList();
    void UpdateButtons();
    void Confirm();
    void DeleteSelected();
    // The full file name for a typed name: safe characters, title case, the kind's extension.
    std::string FileNameFor(const std::string& typed) const;

    bool chosen = false;
    bool explorerUsed = false;

private:
    void DeleteName(const std::string& name);
    void ApplyFontSize();

    std::string m_folder, m_ext, m_prefix, m_extraExts;
    bool m_store, m_allowDelete, m_appends;
};

bool ChooseNamedFile(const std::string& title, const std::string& buttonCaption, const std::string& fileName,
                     const std::string& folder, const std::string& ext, const std::string& filter,
                     const std::string& prefix, const std::string& extraExts, bool storeMode, bool allowExplorer,
                     bool allowDelete, bool appends = false);
void ChooseNamedFileSimple(const std::string& title, const std::string& fileName, const std::string& folder,
                           const std::string& ext, const std::string& filter, const std::string& prefix,
                           const std::string& extraExts, bool storeMode, bool allowExplorer, bool allowDelete,
                           std::string& result);

}  // namespace core
