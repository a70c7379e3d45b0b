#include "einvoice/launcher_settings.h"

#include <QFileInfo>
#include <QUrl>

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/desktop_open.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/shell.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

bool ByProgram(bool chosen, const std::string& path) { return chosen && core::IsNotBlank(path); }

std::string FlagLine(bool flag) { return flag ? "1" : ""; }

}  // namespace

bool LauncherSettings::SigningConfigured() const {
    return ByProgram(signByProgram, signProgram) || ByProgram(signByLink, signLink);
}
bool LauncherSettings::SendingConfigured() const {
    return ByProgram(sendByProgram, mailProgram) || ByProgram(sendByLink, sendLink);
}
bool LauncherSettings::StampConfigured() const { return ByProgram(stampByLink, stampLink); }

std::string LauncherSettingsFileName() { return core::BuildPath(core::SharedDataFolder, "tbF23Xml.dat"); }
std::string LauncherConfirmationFileName() { return core::BuildSystemFolderPath("tbF23XmlPostazione.dat"); }

void DeriveLauncherFlags(const LauncherSettings& settings) {
    core::SigningConfigured = settings.SigningConfigured();
    core::PecSendingConfigured = settings.SendingConfigured();
}

LauncherSettings ReadLauncherSettings() {
    LauncherSettings s;
    platform::TextReader reader;
    if (reader.Open(platform::NativePath(LauncherSettingsFileName()))) {
        std::string line;
        const auto flag = [&] {
            reader.ReadLine(line);
            return line == "1";
        };
        const auto text = [&] {
            reader.ReadLine(line);
            return core::StripControlsAndTrim(line);
        };
        s.signByProgram = flag();
        s.signByLink = flag();
        s.sendByProgram = flag();
        s.sendByLink = flag();
        s.signProgram = text();
        s.signLink = text();
        s.mailProgram = text();
        s.sendLink = text();
        s.stampByLink = flag();
        s.stampLink = text();
    }
    DeriveLauncherFlags(s);
    return s;
}

namespace {

std::vector<std::string> ReadConfirmations() {
    std::vector<std::string> lines(2);
    platform::TextReader reader;
    if (reader.Open(platform::NativePath(LauncherConfirmationFileName())))
        for (std::string& line : lines) reader.ReadLine(line);
    return lines;
}

constexpr const char* kLauncherNotSaved = "Impostazioni di firma e invio non salvate";

bool WriteConfirmations(const std::vector<std::string>& lines) {
    return core::SaveSettingsText(LauncherConfirmationFileName(), core::JoinSettingsLines(lines), kLauncherNotSaved);
}

}  // namespace

bool WriteLauncherSettings(const LauncherSettings& s) {
    const auto clean = [](const std::string& text) { return core::StripControlsAndTrim(text); };
    const std::vector<std::string> lines = {
        FlagLine(s.signByProgram), FlagLine(s.signByLink), FlagLine(s.sendByProgram), FlagLine(s.sendByLink),
        clean(s.signProgram),      clean(s.signLink),      clean(s.mailProgram),      clean(s.sendLink),
        FlagLine(s.stampByLink),   clean(s.stampLink)};
    // The settings and this workstation's confirmation of the programs they name (the user of this
    // workstation chose them: they need no further confirmation here), both or neither; a failure is told.
    core::SettingsSave save;
    if (!core::SaveSettingsText(LauncherSettingsFileName(), core::JoinSettingsLines(lines), kLauncherNotSaved) ||
        !WriteConfirmations({clean(s.signProgram), clean(s.mailProgram)}) || !save.Commit())
        return false;
    DeriveLauncherFlags(s);
    return true;
}

std::string ConfirmedLauncherProgram(LauncherProgram which) {
    return ReadConfirmations()[which == LauncherProgram::Signing ? 0 : 1];
}

bool StartLauncherProgram(LauncherProgram which, const std::string& path, const std::vector<std::string>& arguments) {
    const std::string program = core::StripControlsAndTrim(path);
    const QFileInfo info(platform::ToQtPath(platform::NativePath(program)));
    if (program.empty() || !info.exists() || !info.isFile() || !info.isExecutable()) {
        core::ShowErrorT("Il programma indicato non esiste o non \xE8 un programma eseguibile: " + program);
        return false;
    }
    std::vector<std::string> confirmed = ReadConfirmations();
    std::string& mine = confirmed[which == LauncherProgram::Signing ? 0 : 1];
    if (mine != program) {
        const std::string what = which == LauncherProgram::Signing ? "per la firma digitale" : "di posta elettronica";
        if (!core::AskYesNo("Il programma " + what + " indicato nelle impostazioni comuni a tutte le postazioni \xE8 " +
                            program + "\nNon \xE8 ancora stato confermato su questa postazione: avviarlo"))
            return false;
        mine = program;
        // Not kept (told): the program starts all the same, and the question comes back next time.
        (void)WriteConfirmations(confirmed);
    }
    if (!platform::StartProgram(platform::NativePath(program), arguments)) {
        core::ShowErrorT("Impossibile avviare il programma: " + program);
        return false;
    }
    return true;
}

bool OpenLauncherLink(const std::string& link) {
    const std::string text = core::StripControlsAndTrim(link);
    const QUrl url(platform::ToQt(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        core::ShowErrorT("Indirizzo non valido (sono ammessi solo indirizzi http e https): " + text);
        return false;
    }
    return core::OpenLinkOnDesktop(text);
}

}  // namespace einvoice
