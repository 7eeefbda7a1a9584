#include "app/cli/CliHelp.h"

#include "app/cli/CliOptionTable.h"
#include "i18n/EmbeddedCatalogs.h"
#include "i18n/MoFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(CliHelpTest, TheAssembledHelpIsTheHelpTextByteForByte) {
    EXPECT_EQ(
        EnglishHelpText(),
        "Usage: dtusms [COMMAND] [OPTIONS]\n"
        "Composes the configuration SMS for a TQ-3VOVE DTU and checks the server side.\n"
        "Without a command the window opens.\n"
        "\n"
        "Commands:\n"
        "  sms            print the SMS command\n"
        "  check-port     test a TCP connection to the server address and port\n"
        "  judge-mapping  tell whether the server needs port mapping in its router\n"
        "  wan-ip         print this computer's public address\n"
        "  qr             draw the SMS as a QR code that a phone's camera opens as a message\n"
        "  send           send the SMS to the DTU through a GSM modem\n"
        "  batch          compose (and send) the SMS for every row of a CSV file\n"
        "  listen         show each DTU that connects to the server port\n"
        "\n"
        "Options of every command:\n"
        "  --settings FILE                  settings file (default: GPRSInfo.ini beside the program)\n"
        "  --lang CODE                      language of the messages: en, zh_cn, zh_tw, ... or \"\" for\n"
        "                                   automatic (default: the window's choice in the file)\n"
        "  --help                           show this help\n"
        "  --version                        show the version\n"
        "\n"
        "Options of sms, check-port, judge-mapping, wan-ip, qr and send (each replaces a stored field):\n"
        "  --type config|query              SMS command type\n"
        "  --mode static|domain             server address mode\n"
        "  --ip TEXT                        static IP\n"
        "  --domain TEXT                    domain address\n"
        "  --port N                         server port, 1000 to 99999; listen: the port to listen on, 1 to\n"
        "                                   65535 (default: the server port)\n"
        "  --apn cmnet|cmwap|uninet|other   service network (APN)\n"
        "  --other-apn TEXT                 APN used with --apn other\n"
        "  --dtu TEXT                       DTU number\n"
        "\n"
        "Options of single commands (each description names its commands):\n"
        "  --length                         sms: also print parts=, encoding=, units= and limit= on "
        "standard\n"
        "                                   error\n"
        "  --phone NUMBER                   qr, send: the DTU's phone number (default: the one stored by "
        "the\n"
        "                                   window)\n"
        "  --output FILE                    qr, batch, listen: the file written: for qr a picture, FILE.png\n"
        "                                   or FILE.svg (default: drawn on the terminal), for batch the CSV\n"
        "                                   (default: standard output), for listen --fleet the fleet's rows\n"
        "                                   with online, first_seen and peer\n"
        "  --modem auto|mm|DEVICE|URL       send, batch: the modem, or a Kannel sendsms URL\n"
        "                                   http://USER:PASS@HOST:PORT/cgi-bin/sendsms (default: auto); for\n"
        "                                   batch, given again or as a comma-separated list, a pool of "
        "modems\n"
        "                                   sending side by side, and all for every modem found\n"
        "  --gateway-listen ADDRESS:PORT    send, batch: where Kannel calls back with replies and delivery\n"
        "                                   reports (with a --modem URL)\n"
        "  --smsc NUMBER                    send, batch: service-centre number (default: the SIM's)\n"
        "  --wait-reply SECONDS             send, batch: wait for the DTU's reply, 1 to 86400\n"
        "  --rate N                         batch: send at most N SMS a minute through each modem, 1 to "
        "6000\n"
        "  --qr-dir DIR                     batch: a QR code picture per row in DIR\n"
        "  --send                           batch: send each row through the modem\n"
        "  --resume                         batch: keep the rows already sent in --output\n"
        "  --resend-doubtful                batch: with --resume, send again the rows that may have been "
        "sent\n"
        "  --encoding utf-8|gb18030         batch: the file's encoding (default: UTF-8 when it is valid\n"
        "                                   UTF-8, else GB18030)\n"
        "  --quiet                          batch: no progress or summary on standard error\n"
        "  --bind ADDRESS                   listen: the local address (default: 0.0.0.0, every one)\n"
        "  --timeout SECONDS                listen: stop after this long, 1 to 604800\n"
        "  --count N                        listen: stop after N connections, 1 to 1000000\n"
        "  --fleet FILE                     listen: a CSV file with a dtu column (a batch's output): show\n"
        "                                   which of its DTUs connect, stop when all did\n"
        "  batch FILE.csv                   batch: columns dtu, phone, type, mode, ip, domain, port, apn,\n"
        "                                   other_apn; an empty cell takes the settings file's field\n"
        "\n"
        "Both \"--option value\" and \"--option=value\" are accepted; a value that begins with \"--\"\n"
        "is given as \"--option=value\".\n"
        "\n"
        "Exit status:\n"
        "  0  done\n"
        "  1  a missing field or a failed check; send, batch and listen also when the modem or a\n"
        "     row failed, no reply came in time, no DTU connected, or a DTU of --fleet did not\n"
        "     connect\n"
        "  2  a bad option, a settings file named but missing, an input file that cannot be\n"
        "     opened or is no CSV file\n");
}

TEST(CliHelpTest, EveryOptionIsListedOnceWithTheCommandsThatTakeIt) {
    const std::string help = EnglishHelpText();
    for (const CliOption& option : kCliOptions) {
        const std::string row = "\n  " + std::string(option.name) + " ";
        const std::size_t at = help.find(row);
        ASSERT_NE(at, std::string::npos) << option.name;
        EXPECT_EQ(help.find(row, at + 1), std::string::npos) << option.name << " is listed twice";
        // An option of some commands only names them at the start of its description.
        if (option.commands != kEveryCommand && (option.commands & kFieldCommands) != kFieldCommands) {
            const std::size_t description =
                help.find_first_not_of(' ', at + row.size() + option.valueName.size());
            for (const CliSubcommand& subcommand : kCliSubcommands) {
                const bool takes = (option.commands & CommandBit(subcommand.command)) != 0;
                const std::string line = help.substr(description, help.find(':', description) - description);
                EXPECT_EQ(line.find(subcommand.name) != std::string::npos, takes)
                    << option.name << " / " << subcommand.name << ": " << line;
            }
        }
        if (option.value == OptionValue::Number) {
            EXPECT_NE(
                help.find(std::to_string(option.range.low) + " to " + std::to_string(option.range.high), at),
                std::string::npos)
                << option.name;
        }
    }
}

TEST(CliHelpTest, TheHelpIsTranslatedAsOneMessage) {
    std::vector<std::string> asked;
    const std::string help = HelpText([&asked](const std::string& english) {
        asked.push_back(english);
        return std::string("translated");
    });
    EXPECT_EQ(help, "translated");
    EXPECT_EQ(asked, std::vector<std::string>{EnglishHelpText()});
    EXPECT_EQ(HelpText({}), EnglishHelpText());
}

// The help is one message: an option added or re-worded without its Chinese texts leaves the whole
// help in English for a Chinese user.
TEST(CliHelpTest, EachChineseCatalogTranslatesTheHelpAsItStandsWithEveryOption) {
    for (const std::string resource : {"LOCALE_ZH_CN_DEFAULT", "LOCALE_ZH_TW_DEFAULT"}) {
        const auto bytes = i18n::FindResource(resource);
        ASSERT_TRUE(bytes.has_value()) << resource;
        const i18n::TMoFile catalog(*bytes, resource);
        const i18n::TMoFile::LookupResult help = catalog.Lookup(EnglishHelpText());
        ASSERT_TRUE(help.Found) << resource << " lacks the help as the option table now gives it";
        for (const CliOption& option : kCliOptions) {
            EXPECT_NE(help.Text.find("\n  " + std::string(option.name) + " "), std::string_view::npos)
                << resource << ": " << option.name;
        }
        for (const CliSubcommand& subcommand : kCliSubcommands) {
            EXPECT_NE(help.Text.find("\n  " + std::string(subcommand.name) + " "), std::string_view::npos)
                << resource << ": " << subcommand.name;
        }
    }
}

}  // namespace
}  // namespace app
