#pragma once

// Every option of the command line, one row each: its name, the commands that take it, the kind and
// range of its value, what it sets and its help line. The parser (CliOptions.cpp), the help text
// (CliHelp.cpp) and through it the manual page read this table and nothing else, so an option is
// declared here once.

#include <string>
#include <string_view>

#include "app/cli/CliOptions.h"

namespace app {

using CommandMask = unsigned;

constexpr CommandMask CommandBit(CliCommand command) {
    return 1U << static_cast<unsigned>(command);
}

// The commands that work on the fields of the settings file.
inline constexpr CommandMask kFieldCommands =
    CommandBit(CliCommand::Sms) | CommandBit(CliCommand::CheckPort) | CommandBit(CliCommand::JudgeMapping) |
    CommandBit(CliCommand::WanIp) | CommandBit(CliCommand::Qr) | CommandBit(CliCommand::Send);
inline constexpr CommandMask kModemCommands = CommandBit(CliCommand::Send) | CommandBit(CliCommand::Batch);
inline constexpr CommandMask kEveryCommand = ~0U;

// What an option's value is. A value never begins with "--" unless written inline ("--dtu=--x").
enum class OptionValue {
    None,      // a switch
    Text,      // any text, the empty one included
    NonEmpty,  // any text but the empty one
    File,      // a file name
    Folder,    // a folder name
    Language,  // a language code, "" for the automatic one
    Choice,    // one of the choices of the field, or of `choices`
    Number,    // decimal digits within `range`
    Port,      // a field port (kFieldPortRange); listen's own port (kListenPortRange)
    Phone,     // a phone number
    Address,   // a numeric IPv4 or IPv6 address
};

// What an option sets in the request.
enum class OptionTarget {
    Help,
    Version,
    Settings,
    Lang,
    Field,
    Length,
    Phone,
    Output,
    Modem,
    Smsc,
    GatewayListen,
    WaitReply,
    Rate,
    QrDir,
    Send,
    Resume,
    ResendDoubtful,
    Encoding,
    Quiet,
    Bind,
    Timeout,
    Count,
    Fleet,
};

struct NumberRange {
    int low = 0;
    int high = 0;
};

inline constexpr NumberRange kFieldPortRange{1000, 99999};
inline constexpr NumberRange kListenPortRange{1, 65535};

struct CliOption {
    std::string_view name;
    CommandMask commands;
    OptionValue value;
    std::string_view valueName;  // the value as the help names it; for a field's choices, empty
    OptionTarget target;
    std::string_view help;              // its description; a Number's range is added to it
    NumberRange range{};                // for Number
    FieldName field = FieldName::Type;  // for Field
    std::string_view choices{};         // for a Choice that is no field
};

inline constexpr CliOption kCliOptions[] = {
    {"--settings", kEveryCommand, OptionValue::File, "FILE", OptionTarget::Settings,
     "settings file (default: GPRSInfo.ini beside the program)"},
    {"--lang", kEveryCommand, OptionValue::Language, "CODE", OptionTarget::Lang,
     "language of the messages: en, zh_cn, zh_tw, ... or \"\" for automatic (default: the window's "
     "choice in the file)"},
    {"--help", kEveryCommand, OptionValue::None, "", OptionTarget::Help, "show this help"},
    {"--version", kEveryCommand, OptionValue::None, "", OptionTarget::Version, "show the version"},
    {"--type",
     kFieldCommands,
     OptionValue::Choice,
     "",
     OptionTarget::Field,
     "SMS command type",
     {},
     FieldName::Type},
    {"--mode",
     kFieldCommands,
     OptionValue::Choice,
     "",
     OptionTarget::Field,
     "server address mode",
     {},
     FieldName::Mode},
    {"--ip", kFieldCommands, OptionValue::Text, "TEXT", OptionTarget::Field, "static IP", {}, FieldName::Ip},
    {"--domain",
     kFieldCommands,
     OptionValue::Text,
     "TEXT",
     OptionTarget::Field,
     "domain address",
     {},
     FieldName::Domain},
    {"--port",
     kFieldCommands | CommandBit(CliCommand::Listen),
     OptionValue::Port,
     "N",
     OptionTarget::Field,
     "server port",
     {},
     FieldName::Port},
    {"--apn",
     kFieldCommands,
     OptionValue::Choice,
     "",
     OptionTarget::Field,
     "service network (APN)",
     {},
     FieldName::Apn},
    {"--other-apn",
     kFieldCommands,
     OptionValue::Text,
     "TEXT",
     OptionTarget::Field,
     "APN used with --apn other",
     {},
     FieldName::OtherApn},
    {"--dtu",
     kFieldCommands,
     OptionValue::Text,
     "TEXT",
     OptionTarget::Field,
     "DTU number",
     {},
     FieldName::Dtu},
    {"--length", CommandBit(CliCommand::Sms), OptionValue::None, "", OptionTarget::Length,
     "also print parts=, encoding=, units= and limit= on standard error"},
    {"--phone", CommandBit(CliCommand::Qr) | CommandBit(CliCommand::Send), OptionValue::Text, "NUMBER",
     OptionTarget::Phone, "the DTU's phone number (default: the one stored by the window)"},
    {"--output", CommandBit(CliCommand::Qr) | CommandBit(CliCommand::Batch) | CommandBit(CliCommand::Listen),
     OptionValue::File, "FILE", OptionTarget::Output,
     "the file written: for qr a picture, FILE.png or FILE.svg (default: drawn on the terminal), "
     "for batch the CSV (default: standard output), for listen --fleet the fleet's rows with online, "
     "first_seen and peer"},
    {"--modem", kModemCommands, OptionValue::NonEmpty, "auto|mm|DEVICE|URL", OptionTarget::Modem,
     "the modem, or a Kannel sendsms URL http://USER:PASS@HOST:PORT/cgi-bin/sendsms (default: auto); "
     "for batch, given again or as a comma-separated list, a pool of modems sending side by side, and "
     "all for every modem found"},
    {"--gateway-listen", kModemCommands, OptionValue::NonEmpty, "ADDRESS:PORT", OptionTarget::GatewayListen,
     "where Kannel calls back with replies and delivery reports (with a --modem URL)"},
    {"--smsc", kModemCommands, OptionValue::Phone, "NUMBER", OptionTarget::Smsc,
     "service-centre number (default: the SIM's)"},
    {"--wait-reply",
     kModemCommands,
     OptionValue::Number,
     "SECONDS",
     OptionTarget::WaitReply,
     "wait for the DTU's reply",
     {1, 86400}},
    {"--rate",
     CommandBit(CliCommand::Batch),
     OptionValue::Number,
     "N",
     OptionTarget::Rate,
     "send at most N SMS a minute through each modem",
     {1, 6000}},
    {"--qr-dir", CommandBit(CliCommand::Batch), OptionValue::Folder, "DIR", OptionTarget::QrDir,
     "a QR code picture per row in DIR"},
    {"--send", CommandBit(CliCommand::Batch), OptionValue::None, "", OptionTarget::Send,
     "send each row through the modem"},
    {"--resume", CommandBit(CliCommand::Batch), OptionValue::None, "", OptionTarget::Resume,
     "keep the rows already sent in --output"},
    {"--resend-doubtful", CommandBit(CliCommand::Batch), OptionValue::None, "", OptionTarget::ResendDoubtful,
     "with --resume, send again the rows that may have been sent"},
    {"--encoding",
     CommandBit(CliCommand::Batch),
     OptionValue::Choice,
     "",
     OptionTarget::Encoding,
     "the file's encoding (default: UTF-8 when it is valid UTF-8, else GB18030)",
     {},
     FieldName::Type,
     "utf-8|gb18030"},
    {"--quiet", CommandBit(CliCommand::Batch), OptionValue::None, "", OptionTarget::Quiet,
     "no progress or summary on standard error"},
    {"--bind", CommandBit(CliCommand::Listen), OptionValue::Address, "ADDRESS", OptionTarget::Bind,
     "the local address (default: 0.0.0.0, every one)"},
    {"--timeout",
     CommandBit(CliCommand::Listen),
     OptionValue::Number,
     "SECONDS",
     OptionTarget::Timeout,
     "stop after this long",
     {1, 604800}},
    {"--count",
     CommandBit(CliCommand::Listen),
     OptionValue::Number,
     "N",
     OptionTarget::Count,
     "stop after N connections",
     {1, 1000000}},
    {"--fleet", CommandBit(CliCommand::Listen), OptionValue::File, "FILE", OptionTarget::Fleet,
     "a CSV file with a dtu column (a batch's output): show which of its DTUs connect, stop when all did"},
};

// The row of `name` ("--dtu"); nullptr for an unknown option.
const CliOption* FindCliOption(std::string_view name);

// The choices of a Choice option as the help and the messages list them ("config|query").
std::string OptionChoices(const CliOption& option);

// The name of `command` on the command line ("check-port").
std::string_view CommandNameOf(CliCommand command);

}  // namespace app
