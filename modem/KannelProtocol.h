#pragma once

// What goes to and comes from a Kannel SMS gateway: the send URL the user names, the query of one
// sendsms request, the gateway's answer to it, and the messages (replies and delivery reports) that
// Kannel passes on to this program's receiver. Pure functions; none throws (beyond std::bad_alloc).

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace modem::gateway {

// True for "http://..." and "https://...": a --modem value naming a gateway rather than a modem.
bool IsGatewayUrl(std::string_view modem);

// A sendsms URL split into the URL without credentials and Kannel's user name and password, which
// smsbox reads from the query (username=, password=), not from the URL's user part.
struct KannelEndpoint {
    std::string url;  // scheme, host, port and path; never the credentials (it is shown and recorded)
    std::string username;
    std::string password;
};

// "http://USER:PASS@HOST:PORT/cgi-bin/sendsms" (https too; user, password and port optional, the
// user part percent-decoded; a query of the URL's own is kept). nullopt when it is no http(s) URL or
// has no host.
std::optional<KannelEndpoint> ParseKannelUrl(std::string_view url);

// One sendsms request for one part of a message.
struct SendSmsRequest {
    std::string to;      // the destination as dialled
    std::string text;    // UTF-8
    bool ucs2 = false;   // coding=2: the part holds characters outside the GSM alphabet
    std::string dlrUrl;  // empty: no delivery report asked for
};

// The bit mask of delivery reports asked for: delivered, failed, buffered, accepted by the SMSC,
// rejected by the SMSC.
inline constexpr int kDlrMask = 31;

// The whole URL of the request: the endpoint's URL, '?' (or '&' after a query of its own), then
// username, password, to, text, charset=UTF-8, coding=2 when asked for, dlr-mask and dlr-url.
std::string SendSmsUrl(const KannelEndpoint& endpoint, const SendSmsRequest& request);

// Kannel's answer to a sendsms request.
struct KannelAnswer {
    bool accepted = false;  // the message was taken (sent on, or queued for later delivery)
    bool queued = false;    // "3: Queued for later delivery"
    std::string words;      // Kannel's own text, on one line, without its "N: " code; or a
                            // description of an answer that is not Kannel's
};

// Reads smsbox's answer: HTTP 202 with "0: Accepted for delivery" or "3: Queued for later delivery"
// is taken, anything else refused, with Kannel's words ("Authorization failed for sendsms", ...).
KannelAnswer ReadKannelAnswer(long httpStatus, std::string_view body);

// A message from a phone, as Kannel passes it to the reply URL.
struct IncomingMessage {
    std::string from;
    std::string to;
    std::string text;  // UTF-8
    std::string smsc;
};

// The message of a request to /kannel/mo with the fields from, to, text, coding, charset and smsc
// (already percent-decoded). The text is decoded by coding (2: UCS-2, big-endian) and charset
// (UTF-16BE/UCS-2, ISO-8859-1/Latin-1/Windows-1252, otherwise UTF-8; bytes that are not UTF-8 are
// read as Latin-1). nullopt without a sender.
std::optional<IncomingMessage> ReadIncomingMessage(const std::map<std::string, std::string>& fields);

// A delivery report, as Kannel passes it to the dlr-url this program chose.
struct DeliveryReport {
    std::string reference;  // the reference this program gave the part when it sent it
    int status = 0;         // Kannel's DLR type: 1 delivered, 2 failed, 4 buffered, 8 SMSC accepted,
                            // 16 SMSC rejected; 0 when missing or not a number
    std::string answer;     // the SMSC's answer, when Kannel gives one
};

// The dlr-url for a part: the receiver's base URL ("http://ADDRESS:PORT") with /kannel/dlr and the
// fields ref=<reference>, status=%d and answer=%A, which Kannel fills in.
std::string DeliveryReportUrl(std::string_view receiverBase, std::string_view reference);

// The report of a request to /kannel/dlr; nullopt without a reference.
std::optional<DeliveryReport> ReadDeliveryReport(const std::map<std::string, std::string>& fields);

// The report's status in words: "delivered", "failed", "buffered", "accepted by the SMSC", "rejected
// by the SMSC", or "status N".
std::string DeliveryStatusWords(int status);

// True for the final failures: failed, rejected by the SMSC.
bool DeliveryFailed(int status);

}  // namespace modem::gateway
