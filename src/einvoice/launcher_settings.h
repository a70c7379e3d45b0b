#pragma once
// The outside tools of the signature, sending and time-stamp steps: for each step a program on this
// computer or a web link, kept for every workstation in "tbF23Xml.dat" of the shared data folder.
// A program is started only when it is an existing executable and this workstation has confirmed
// it: a path written into the shared file from another workstation is asked about once before it is
// ever run here (the confirmed paths live in the workstation's own system folder). Programs get an
// argument list, never a shell line; links open only when they are http or https addresses.
//
// A program is started only when it is an existing executable this workstation confirmed (the confirmed paths kept
// in "tbF23XmlPostazione.dat" of the workstation's system folder), always with an argument list; links open only
// when http or https.
#include <string>
#include <vector>

namespace einvoice {

struct LauncherSettings {
    bool signByProgram = true;
    bool signByLink = false;
    bool sendByProgram = false;
    bool sendByLink = true;
    std::string signProgram;
    std::string signLink;
    std::string mailProgram;
    std::string sendLink;
    bool stampByLink = true;
    std::string stampLink;

    bool SigningConfigured() const;
    bool SendingConfigured() const;
    bool StampConfigured() const;
};

std::string LauncherSettingsFileName();
// The file's settings; a missing file gives the defaults (signing by program, sending and time stamp
// by link, every text empty). `SigningConfigured` and `PecSendingConfigured` follow.
LauncherSettings ReadLauncherSettings();
// Writes all ten lines and records the programs as confirmed by this workstation, both files or neither.
// False after a failure, told naming the file and the cause.
[[nodiscard]] bool WriteLauncherSettings(const LauncherSettings& settings);
// Sets `SigningConfigured` and `PecSendingConfigured` from the settings.
void DeriveLauncherFlags(const LauncherSettings& settings);

enum class LauncherProgram { Signing, Mail };

// The workstation's confirmation file and the program last confirmed here for a step.
std::string LauncherConfirmationFileName();
std::string ConfirmedLauncherProgram(LauncherProgram which);

// Starts the configured program of a step with the arguments given. Refuses, with a message, a path
// that is not an existing executable file; asks before starting a program this workstation has not
// confirmed (the shared value changed elsewhere); reports a start that failed. True when started.
bool StartLauncherProgram(LauncherProgram which, const std::string& path, const std::vector<std::string>& arguments);

// Opens an http or https link with the desktop's browser; any other text is refused with a message,
// and a failure to open is reported. True when opened.
bool OpenLauncherLink(const std::string& link);

}  // namespace einvoice
