#include "modem/KannelProtocol.h"

#include <gtest/gtest.h>

#include "modem/UrlQuery.h"

namespace modem::gateway {
namespace {

TEST(KannelUrlTest, CredentialsLeaveTheUrlAndTheRestStays) {
    struct Case {
        const char* url;
        const char* shown;  // nullptr: refused
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"http://tester:foo%40bar@10.1.2.3:13013/cgi-bin/sendsms", "http://10.1.2.3:13013/cgi-bin/sendsms",
         "tester", "foo@bar"},
        {"HTTPS://u:p:q@gw.example/cgi-bin/sendsms?smsc=a", "HTTPS://gw.example/cgi-bin/sendsms?smsc=a", "u",
         "p:q"},
        {"http://host:13013/cgi-bin/sendsms#frag", "http://host:13013/cgi-bin/sendsms", "", ""},
        {"http://user@host/x", "http://host/x", "user", ""},
        {"http://", nullptr, "", ""},
        {"http://u:p@:13013/cgi-bin/sendsms", nullptr, "", ""},
        {"/dev/ttyUSB0", nullptr, "", ""},
        {"ftp://host/x", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<KannelEndpoint> endpoint = ParseKannelUrl(c.url);
        if (c.shown == nullptr) {
            EXPECT_FALSE(endpoint) << c.url;
            continue;
        }
        ASSERT_TRUE(endpoint) << c.url;
        EXPECT_EQ(endpoint->url, c.shown) << c.url;
        EXPECT_EQ(endpoint->username, c.user) << c.url;
        EXPECT_EQ(endpoint->password, c.password) << c.url;
    }
}

TEST(SendSmsUrlTest, EveryFieldTravelsAsOneQueryValue) {
    const KannelEndpoint endpoint{"http://gw:13013/cgi-bin/sendsms", "us er", "p&ss=1"};
    SendSmsRequest part;
    part.to = "+8613800000001";
    part.text = "A55A#1*1.2.3.4&x=y 中";
    part.ucs2 = true;
    part.dlrUrl = "http://127.0.0.1:9000/kannel/dlr?ref=ab-1&status=%d";
    const std::string url = SendSmsUrl(endpoint, part);
    const std::size_t question = url.find('?');
    ASSERT_NE(question, std::string::npos);
    EXPECT_EQ(url.substr(0, question), endpoint.url);
    const auto fields = ParseQuery(url.substr(question + 1));
    EXPECT_EQ(fields.at("username"), "us er");
    EXPECT_EQ(fields.at("password"), "p&ss=1");
    EXPECT_EQ(fields.at("to"), "+8613800000001");
    EXPECT_EQ(fields.at("text"), part.text);
    EXPECT_EQ(fields.at("charset"), "UTF-8");
    EXPECT_EQ(fields.at("coding"), "2");
    EXPECT_EQ(fields.at("dlr-mask"), "31");
    EXPECT_EQ(fields.at("dlr-url"), part.dlrUrl);
    EXPECT_EQ(fields.size(), 8U);

    part.ucs2 = false;
    part.dlrUrl.clear();
    const std::string plain = SendSmsUrl({"http://gw/cgi-bin/sendsms?smsc=a", "u", "p"}, part);
    const auto plainFields = ParseQuery(plain.substr(plain.find('?') + 1));
    EXPECT_EQ(plainFields.at("smsc"), "a");
    EXPECT_EQ(plainFields.count("coding"), 0U);
    EXPECT_EQ(plainFields.count("dlr-url"), 0U);
    EXPECT_EQ(plainFields.count("dlr-mask"), 0U);
}

TEST(KannelAnswerTest, OnlyKannelsAcceptanceCounts) {
    struct Case {
        long status;
        const char* body;
        bool accepted;
        bool queued;
        const char* words;
    };
    const Case cases[] = {
        {202, "0: Accepted for delivery", true, false, "Accepted for delivery"},
        {202, "3: Queued for later delivery\n", true, true, "Queued for later delivery"},
        {403, "Authorization failed for sendsms", false, false, "Authorization failed for sendsms"},
        {400, "Sender missing and no global set, rejected", false, false,
         "Sender missing and no global set, rejected"},
        {503, "4: Temporal failure, try again later.", false, false, "Temporal failure, try again later."},
        {200, "<html>proxy login</html>", false, false, "<html>proxy login</html>"},
        {500, "", false, false, "HTTP status 500 without an answer"},
        // A proxy's error page that happens to start like an answer is no acceptance.
        {502, "0: Accepted for delivery", false, false, "Accepted for delivery"},
    };
    for (const Case& c : cases) {
        const KannelAnswer answer = ReadKannelAnswer(c.status, c.body);
        EXPECT_EQ(answer.accepted, c.accepted) << c.body;
        EXPECT_EQ(answer.queued, c.queued) << c.body;
        EXPECT_EQ(answer.words, c.words) << c.body;
    }
    EXPECT_LE(ReadKannelAnswer(400, std::string(100000, 'x')).words.size(), 210U);
}

TEST(IncomingMessageTest, TextIsDecodedByCodingAndCharset) {
    struct Case {
        const char* coding;
        const char* charset;
        std::string raw;
        const char* text;
    };
    const Case cases[] = {
        {"0", "UTF-8", "OK \xE4\xB8\xAD", "OK 中"},
        {"2", "UTF-16BE", std::string("\x4E\x2D\x00O\x00K", 6), "中OK"},
        {"2", "", std::string("\xD8\x3D\xDE\x00", 4), "😀"},
        {"", "UCS-2", std::string("\x00\x41", 2), "A"},
        {"1", "ISO-8859-1", "caf\xE9", "café"},
        {"0", "", "caf\xE9", "café"},  // no UTF-8: read as Latin-1 rather than passed on broken
        {"2", "UTF-16BE", std::string("\x00", 1), "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        const std::optional<IncomingMessage> message = ReadIncomingMessage(
            {{"from", "+8613800000001"}, {"text", c.raw}, {"coding", c.coding}, {"charset", c.charset}});
        ASSERT_TRUE(message) << c.text;
        EXPECT_EQ(message->text, c.text) << c.coding << " " << c.charset;
        EXPECT_EQ(message->from, "+8613800000001");
    }
    EXPECT_FALSE(ReadIncomingMessage({{"text", "no sender"}}));
}

TEST(DeliveryReportTest, TheReferenceComesBackWithItsStatus) {
    const std::string url = DeliveryReportUrl("http://127.0.0.1:9000", "ab12-7");
    ASSERT_EQ(url.rfind("http://127.0.0.1:9000/kannel/dlr?", 0), 0U);
    // Kannel fills %d and %A; the reference is what dtusms chose.
    std::string filled = url.substr(url.find('?') + 1);
    filled.replace(filled.find("%d"), 2, "16");
    filled.replace(filled.find("%A"), 2, "NACK%2F0x0b");
    const std::optional<DeliveryReport> report = ReadDeliveryReport(ParseQuery(filled));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reference, "ab12-7");
    EXPECT_EQ(report->status, 16);
    EXPECT_EQ(report->answer, "NACK/0x0b");
    EXPECT_TRUE(DeliveryFailed(report->status));
    EXPECT_EQ(DeliveryStatusWords(report->status), "rejected by the SMSC");

    EXPECT_EQ(ReadDeliveryReport({{"ref", "x"}, {"status", "1x"}})->status, 0);
    EXPECT_FALSE(ReadDeliveryReport({{"status", "1"}}));
}

TEST(UrlQueryTest, DecodingIsTheInverseAndBrokenEscapesStay) {
    std::string every;
    for (int c = 0; c < 256; ++c) {
        every += static_cast<char>(c);
    }
    EXPECT_EQ(PercentDecode(PercentEncode(every)), every);
    EXPECT_EQ(PercentDecode("a%2"), "a%2");
    EXPECT_EQ(PercentDecode("%zz%41+"), "%zzA ");
    EXPECT_EQ(PercentDecode("%"), "%");
    const auto fields = ParseQuery("&a=1&&a=2&b&=v&c=%3D");
    EXPECT_EQ(fields.at("a"), "1");
    EXPECT_EQ(fields.at("b"), "");
    EXPECT_EQ(fields.at("c"), "=");
}

}  // namespace
}  // namespace modem::gateway
