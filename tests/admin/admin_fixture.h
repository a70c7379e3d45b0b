#pragma once
// A base folder laid out as an installation for the administration tools: the archive folder
// "Dati/Archivi", today the 15th of March 2018, sales invoices of 2018 series A current, a clients
// archive of one 20-character field.
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "archives/archive_model.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "documents/document_test_support.h"
#include "platform/file_result.h"

namespace admin_test {

// A clients archive of one 20-character field "Nome" (size class 0).
inline void WriteClientsStructure() {
    archives::TINF_CAMPI fields;
    archives::ClearFieldDefinitions(fields);
    fields[1].NomeCampo = "Nome";
    fields[1].InizioCampo = 1;
    fields[1].LunghCampo = 20;
    fields[1].NFTAB = "C_Nome";
    ASSERT_TRUE(archives::SaveArchiveStructure("CLIENTI", 1, 0, 1, fields));
}

class AdminTest : public DocumentTest {
protected:
    void SetUp() override {
        // Set up again inside a test: the fixture's own archives are members, never released.
        if (archives::ClientsArchive == &clients) archives::ClientsArchive = nullptr;
        if (archives::SuppliersArchive == &suppliers) archives::SuppliersArchive = nullptr;
        archives::ResetArchiveGlobals();
        DocumentTest::SetUp();
        core::SetTodayAndFormatVersion(15, 3, 2018);
        core::ArchivesFolder = ".Archivi/";
        // The installation's defaults say "backed up today" (by the real clock): never backed up here.
        core::BackupFolder1LastDate = core::BackupFolder2LastDate = core::BackupFolder3LastDate = 0;
        platform::MakeFolder(Base() + "Dati/Archivi");
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        DocumentTest::TearDown();  // the clients and suppliers of the fixture are its own members
        archives::ResetArchiveGlobals();
    }

    // Every file under a folder of the base folder, by relative path, with its bytes.
    std::map<std::string, std::string> Tree(const std::string& relative) const {
        std::map<std::string, std::string> files;
        const QString root = QString::fromStdString(Base() + relative);
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) files[QDir(root).relativeFilePath(path).toStdString()] = f.readAll().toStdString();
        }
        return files;
    }
    // Sets a file's modification time, seconds from now.
    void Touch(const std::string& relative, int secondsFromNow) {
        QFile f(QString::fromStdString(Base() + relative));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow),
                                  QFileDevice::FileModificationTime));
    }
    // Gives a file exactly the modification time of another.
    void SameTime(const std::string& relative, const std::string& as) {
        struct stat source {};
        ASSERT_EQ(::stat((Base() + as).c_str(), &source), 0);
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (Base() + relative).c_str(), times, 0), 0);
    }
    static int Today() { return core::DateKey35(15, 3, 2018); }

    // Several workstations, this one number 1 (not the server), and workstation 2 holding the lock slot;
    // every "riprovare?" is answered no.
    void HoldSlotForAnotherWorkstation(int slot) {
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 2;
        core::WorkstationNumber = 1;
        core::IsServerWorkstation = false;
        ASSERT_TRUE(core::CreateSlotFile());
        SetSlot(slot, core::SlotExclusive);
        messages.defaultAnswer = core::AnswerNo;
    }
    static void SetSlot(int slot, int32_t value) {
        platform::RecordFile slotFile(4);
        ASSERT_TRUE(slotFile.Open(core::GetSlotFilePath(), platform::FileAccess::ReadWrite));
        ASSERT_TRUE(slotFile.Write(slot, &value));
    }
};

}  // namespace admin_test
