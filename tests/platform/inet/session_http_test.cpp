#include "platform/inet/internet_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/inet/internet_options.h"
#include "platform/inet/system_error.h"
#include "tests/support/http_servers.h"

namespace nv::inet {
namespace {

using Clock = std::chrono::steady_clock;
using nv::test::HttpServerRunner;
using nv::test::RawServer;

// Every test runs with limits, so that a regression fails instead of hanging the suite.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = processTimeouts();
        setProcessTimeouts({5000, 5000, 5000});
    }
    void TearDown() override { setProcessTimeouts(saved_); }

    static HttpRequest get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return r;
    }

    InternetSession session_{"Norvale", ProxyConfig::direct()};

  private:
    Timeouts saved_;
};

std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

std::vector<std::string> headLines(const std::string& head) {
    std::vector<std::string> lines;
    std::istringstream in(head);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Records each request head it receives and answers 200 "ok", keeping the connection.
struct RecordingServer {
    std::mutex mutex;
    std::vector<std::string> heads;
    std::vector<std::string> bodies;
    RawServer raw{[this](int fd, const std::atomic<bool>& stopping) {
        while (!stopping) {
            const std::string head = nv::test::readHead(fd);
            if (head.empty())
                return;
            const std::string body = nv::test::readExactly(fd, nv::test::contentLength(head));
            {
                std::lock_guard lock(mutex);
                heads.push_back(head);
                bodies.push_back(body);
            }
            nv::test::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        }
    }};
};

TEST_F(SessionTest, SendsExactlyTheEngineHeaderLines) {
    RecordingServer server;
    HttpRequest post;
    post.method = "POST";
    post.url = server.raw.url("/svc/Calc.asmx?op=Add#ignored");
    post.headers =
        "Accept-Language: *\nSOAPAction: \"urn:x\"\r\nContent-Type: text/xml; charset=utf-8\n";
    post.body = "<Envelope/>";
    post.noCache = true;
    const HttpResponse r = session_.send(post);
    ASSERT_EQ(r.error, 0u) << r.errorDetail;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok");

    ASSERT_EQ(server.heads.size(), 1u);
    const auto lines = headLines(server.heads[0]);
    const std::multiset<std::string> got(lines.begin() + 1, lines.end());
    const std::multiset<std::string> want = {
        "Host: 127.0.0.1:" + std::to_string(server.raw.port()),
        "User-Agent: Norvale",
        "Accept-Language: *",
        "SOAPAction: \"urn:x\"",
        "Content-Type: text/xml; charset=utf-8",
        "Content-Length: 11",
        "Pragma: no-cache",
    };
    EXPECT_EQ(lines[0], "POST /svc/Calc.asmx?op=Add HTTP/1.1");
    EXPECT_EQ(got, want);
    EXPECT_EQ(server.bodies[0], "<Envelope/>");
}

TEST_F(SessionTest, GetAddsNothingOfItsOwn) {
    RecordingServer server;
    const HttpResponse r = session_.send(get(server.raw.url("/a b/\xC3\xA9?q=1 2")));
    ASSERT_EQ(r.error, 0u) << r.errorDetail;
    ASSERT_EQ(server.heads.size(), 1u);
    const auto lines = headLines(server.heads[0]);
    EXPECT_EQ(lines[0], "GET /a%20b/%C3%A9?q=1%202 HTTP/1.1");
    const std::multiset<std::string> got(lines.begin() + 1, lines.end());
    const std::multiset<std::string> want = {"Host: 127.0.0.1:" + std::to_string(server.raw.port()),
                                             "User-Agent: Norvale"};
    EXPECT_EQ(got, want);
}

TEST_F(SessionTest, PostWithoutContentTypeSendsNone) {
    RecordingServer server;
    HttpRequest post;
    post.method = "POST";
    post.url = server.raw.url("/p");
    post.body = "x=1";
    ASSERT_EQ(session_.send(post).error, 0u);
    ASSERT_EQ(server.heads.size(), 1u);
    EXPECT_EQ(server.heads[0].find("Content-Type"), std::string::npos) << server.heads[0];
    EXPECT_EQ(server.heads[0].find("Expect"), std::string::npos) << server.heads[0];
}

TEST_F(SessionTest, LargePostGoesOutWithoutWaitingForContinue) {
    RecordingServer server;
    HttpRequest post;
    post.method = "POST";
    post.url = server.raw.url("/big");
    post.headers = "Content-Type: text/xml";
    post.body = pattern(2u << 20);
    const HttpResponse r = session_.send(post);
    ASSERT_EQ(r.error, 0u) << r.errorDetail;
    ASSERT_EQ(server.heads.size(), 1u);
    EXPECT_EQ(server.heads[0].find("Expect"), std::string::npos) << server.heads[0];
    EXPECT_EQ(server.bodies[0], post.body);
}

TEST_F(SessionTest, HeadReadsHeadersOnly) {
    RecordingServer server;
    HttpRequest head = get(server.raw.url("/h"));
    head.method = "HEAD";
    const HttpResponse r = session_.send(head);
    ASSERT_EQ(r.error, 0u) << r.errorDetail;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers.get("Content-Length"), "2");
    EXPECT_TRUE(r.body.empty());
    ASSERT_EQ(server.heads.size(), 1u);
    EXPECT_EQ(server.heads[0].rfind("HEAD /h HTTP/1.1\r\n", 0), 0u);
}

TEST_F(SessionTest, KeepsTheConnectionAliveUntilClosed) {
    RecordingServer server;
    EXPECT_EQ(session_.send(get(server.raw.url("/one"))).status, 200);
    HttpRequest post;
    post.method = "POST";
    post.url = server.raw.url("/two");
    post.body = "<x/>";
    EXPECT_EQ(session_.send(post).status, 200);
    EXPECT_EQ(server.raw.acceptedConnections(), 1);

    session_.close();
    EXPECT_EQ(session_.send(get(server.raw.url("/three"))).status, 200);
    EXPECT_EQ(server.raw.acceptedConnections(), 2);

    // A moved-to session keeps the kept connection; the moved-from one is inert.
    InternetSession moved = std::move(session_);
    EXPECT_EQ(moved.send(get(server.raw.url("/four"))).status, 200);
    EXPECT_EQ(server.raw.acceptedConnections(), 2);
    EXPECT_EQ(session_.send(get(server.raw.url("/five"))).error, kErrorInvalidHandle);
    EXPECT_EQ(moved.agent(), "Norvale");
}

class HttpSessionTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        auto svr = std::make_unique<httplib::Server>();
        svr->Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pattern(300 * 1024), "application/octet-stream");
        });
        svr->Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= 300 * 1024) {
                        sink.done();
                    } else {
                        const std::string piece = pattern(300 * 1024).substr(offset, 10000);
                        sink.write(piece.data(), piece.size());
                    }
                    return true;
                });
        });
        svr->Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 'e'), "text/plain");
        });
        svr->Get("/moved",
                 [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop"); });
        svr->Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 307;
            res.set_header("Location", "/final?x=1");
        });
        svr->Get("/final", [this](const httplib::Request& req, httplib::Response& res) {
            ++finalHits_;
            res.set_content("arrived " + req.get_param_value("x"), "text/plain");
        });
        svr->Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        svr->Post("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/final");
        });
        svr->Get("/basic", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Authorization") ==
                "Basic " + nv::test::base64("alice:s3cret")) {
                res.set_content("welcome", "text/plain");
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"files\"");
        });
        svr->Get("/both", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.headers.emplace("WWW-Authenticate", "Basic realm=\"one\"");
            res.headers.emplace("WWW-Authenticate", "Digest realm=\"two\", nonce=\"n\"");
        });
        svr->Get("/digest",
                 [this](const httplib::Request& req, httplib::Response& res) { digest(req, res); });
        svr->Post("/digest", [this](const httplib::Request& req, httplib::Response& res) {
            digest(req, res);
        });
        server_ = std::make_unique<HttpServerRunner>(std::move(svr));
    }

    // Server side of RFC 2617 Digest with qop=auth and MD5.
    void digest(const httplib::Request& req, httplib::Response& res) {
        const std::string realm = "soap@test";
        const std::string nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
        const std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Digest ", 0) == 0) {
            std::map<std::string, std::string> p;
            std::size_t i = 7;
            while (i < auth.size()) {
                while (i < auth.size() && (auth[i] == ' ' || auth[i] == ','))
                    ++i;
                const auto eq = auth.find('=', i);
                if (eq == std::string::npos)
                    break;
                const std::string key = auth.substr(i, eq - i);
                i = eq + 1;
                std::string value;
                if (i < auth.size() && auth[i] == '"') {
                    const auto close = auth.find('"', i + 1);
                    value = auth.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const auto end = auth.find(',', i);
                    value = auth.substr(i, end - i);
                    i = end == std::string::npos ? auth.size() : end;
                }
                p[key] = value;
            }
            using nv::test::md5Hex;
            const std::string ha1 = md5Hex(p["username"] + ":" + realm + ":s3cret");
            const std::string ha2 = md5Hex(req.method + ":" + p["uri"]);
            const std::string expected =
                md5Hex(ha1 + ":" + nonce + ":" + p["nc"] + ":" + p["cnonce"] + ":auth:" + ha2);
            if (p["username"] == "bob" && p["nonce"] == nonce && p["qop"] == "auth" &&
                p["response"] == expected) {
                res.set_content("digest ok " + req.body, "text/plain");
                return;
            }
        }
        res.status = 401;
        res.set_header("WWW-Authenticate", "Digest realm=\"" + realm +
                                               "\", qop=\"auth\", nonce=\"" + nonce +
                                               "\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
    }

    // The server's keep-alive wait would stall its shutdown while our connection is open.
    void TearDown() override {
        session_.close();
        server_.reset();
        SessionTest::TearDown();
    }

    std::string url(const std::string& path) const { return server_->url(path); }

    std::atomic<int> finalHits_{0};
    std::unique_ptr<HttpServerRunner> server_;
};

TEST_F(HttpSessionTest, ReadsLargeBodiesWhole) {
    const HttpResponse sized = session_.send(get(url("/big")));
    ASSERT_EQ(sized.error, 0u) << sized.errorDetail;
    EXPECT_TRUE(sized.received);
    EXPECT_EQ(sized.status, 200);
    EXPECT_EQ(sized.statusText, "OK");
    EXPECT_EQ(sized.body, pattern(300 * 1024));
    EXPECT_EQ(sized.headers.get("content-type"), "application/octet-stream");
    EXPECT_EQ(sized.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << sized.rawHeaders;

    const HttpResponse chunked = session_.send(get(url("/chunked")));
    ASSERT_EQ(chunked.error, 0u) << chunked.errorDetail;
    EXPECT_EQ(chunked.body, pattern(300 * 1024));
}

TEST_F(HttpSessionTest, BodyLimitAbortsWithItsOwnError) {
    HttpRequest r = get(url("/big"));
    r.maxBodyBytes = 64 * 1024;
    const HttpResponse sized = session_.send(r);
    EXPECT_EQ(sized.error, kErrorResponseTooLarge);
    EXPECT_LE(sized.body.size(), 64u * 1024);
    EXPECT_EQ(systemErrorText(sized.error), "The response is larger than the allowed size");

    r.url = url("/chunked");
    const HttpResponse chunked = session_.send(r);
    EXPECT_EQ(chunked.error, kErrorResponseTooLarge);
    EXPECT_LE(chunked.body.size(), 64u * 1024);

    r.url = url("/exact");
    r.maxBodyBytes = 1000;
    const HttpResponse exact = session_.send(r);
    EXPECT_EQ(exact.error, 0u) << exact.errorDetail;
    EXPECT_EQ(exact.body.size(), 1000u);
}

TEST_F(HttpSessionTest, FollowsRedirectsForGetWhenAsked) {
    HttpRequest r = get(url("/moved"));
    r.followRedirects = true;
    const HttpResponse followed = session_.send(r);
    ASSERT_EQ(followed.error, 0u) << followed.errorDetail;
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived 1");
    EXPECT_EQ(followed.effectiveUrl, url("/final?x=1"));
    EXPECT_FALSE(followed.headers.contains("Location"));

    const HttpResponse notFollowed = session_.send(get(url("/moved")));
    ASSERT_EQ(notFollowed.error, 0u);
    EXPECT_EQ(notFollowed.status, 302);
    EXPECT_EQ(notFollowed.headers.get("location"), "/hop");
    EXPECT_EQ(notFollowed.effectiveUrl, url("/moved"));
}

TEST_F(HttpSessionTest, RedirectLoopFails) {
    HttpRequest r = get(url("/loop"));
    r.followRedirects = true;
    const HttpResponse looped = session_.send(r);
    EXPECT_EQ(looped.error, kErrorRedirectFailed);
    EXPECT_TRUE(looped.received);
}

TEST_F(HttpSessionTest, PostIsNotRedirected) {
    HttpRequest post;
    post.method = "POST";
    post.url = url("/moved");
    post.headers = "Content-Type: text/xml";
    post.body = "<x/>";
    const HttpResponse r = session_.send(post);
    ASSERT_EQ(r.error, 0u);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(finalHits_.load(), 0);
}

TEST_F(HttpSessionTest, BasicAuthentication) {
    const HttpResponse challenged = session_.send(get(url("/basic")));
    ASSERT_EQ(challenged.error, 0u);
    EXPECT_EQ(challenged.status, 401);
    EXPECT_EQ(challenged.headers.get("www-authenticate"), "Basic realm=\"files\"");

    for (AuthScheme scheme : {AuthScheme::Any, AuthScheme::Basic}) {
        HttpRequest r = get(url("/basic"));
        r.credentials = {"alice", "s3cret", scheme};
        const HttpResponse ok = session_.send(r);
        EXPECT_EQ(ok.status, 200);
        EXPECT_EQ(ok.body, "welcome");
    }

    HttpRequest wrong = get(url("/basic"));
    wrong.credentials = {"alice", "guess", AuthScheme::Any};
    EXPECT_EQ(session_.send(wrong).status, 401);

    // Credentials written in the URL serve when the request has none.
    const std::string inUrl =
        "http://alice:s3cret@127.0.0.1:" + std::to_string(server_->port()) + "/basic";
    EXPECT_EQ(session_.send(get(inUrl)).status, 200);
}

TEST_F(HttpSessionTest, DigestAuthentication) {
    for (AuthScheme scheme : {AuthScheme::Any, AuthScheme::Digest}) {
        HttpRequest r = get(url("/digest"));
        r.credentials = {"bob", "s3cret", scheme};
        const HttpResponse ok = session_.send(r);
        EXPECT_EQ(ok.status, 200) << ok.rawHeaders;
        EXPECT_EQ(ok.body, "digest ok ");
    }

    HttpRequest post;
    post.method = "POST";
    post.url = url("/digest");
    post.headers = "Content-Type: text/xml";
    post.body = "<Envelope/>";
    post.credentials = {"bob", "s3cret", AuthScheme::Any};
    const HttpResponse posted = session_.send(post);
    EXPECT_EQ(posted.status, 200);
    EXPECT_EQ(posted.body, "digest ok <Envelope/>");

    HttpRequest wrong = get(url("/digest"));
    wrong.credentials = {"bob", "nope", AuthScheme::Digest};
    const HttpResponse refused = session_.send(wrong);
    EXPECT_EQ(refused.status, 401);
    EXPECT_NE(refused.headers.get("WWW-Authenticate")->find("soap@test"), std::string::npos);
}

TEST_F(HttpSessionTest, RepeatedChallengeHeadersAllComeBack) {
    const HttpResponse r = session_.send(get(url("/both")));
    EXPECT_EQ(r.status, 401);
    const auto all = r.headers.all("www-authenticate");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "Basic realm=\"one\"");
    EXPECT_EQ(all[1], "Digest realm=\"two\", nonce=\"n\"");
}

TEST_F(SessionTest, RejectsBadAddressesBeforeConnecting) {
    EXPECT_EQ(session_.send(get("http://")).error, kErrorInvalidUrl);
    EXPECT_EQ(session_.send(get("http://host.test:99999/")).error, kErrorInvalidUrl);
    EXPECT_EQ(session_.send(get("ftp://files.test/x")).error, kErrorUnrecognizedScheme);
    const HttpResponse r = session_.send(get("nothing here"));
    EXPECT_EQ(r.error, kErrorInvalidUrl);
    EXPECT_FALSE(r.received);
}

TEST_F(SessionTest, UnresolvableHost) {
    const HttpResponse r = session_.send(get("http://nonexistent.invalid/"));
    EXPECT_EQ(r.error, kErrorNameNotResolved);
    EXPECT_FALSE(r.received);
    EXPECT_FALSE(r.errorDetail.empty());
}

TEST_F(SessionTest, RefusedPort) {
    nv::test::RefusedPort refused;
    const HttpResponse r =
        session_.send(get("http://127.0.0.1:" + std::to_string(refused.port()) + "/"));
    EXPECT_EQ(r.error, kErrorCannotConnect);
    EXPECT_FALSE(r.received);
}

TEST_F(SessionTest, StalledServerTripsTheReceiveTimeout) {
    RawServer stalled([](int fd, const std::atomic<bool>& stopping) {
        nv::test::readHead(fd);
        nv::test::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    setProcessTimeouts({5000, 5000, 300});
    const auto start = Clock::now();
    const HttpResponse r = session_.send(get(stalled.url("/")));
    const auto took = Clock::now() - start;
    EXPECT_EQ(r.error, kErrorTimeout);
    EXPECT_TRUE(r.received);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "first");
    EXPECT_GE(took, std::chrono::milliseconds(280));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

TEST_F(SessionTest, ReceiveTimeoutIsPerStallNotPerTransfer) {
    // Eight bytes, one every 60 ms: longer than the limit in all, never that long idle.
    RawServer trickle([](int fd, const std::atomic<bool>& stopping) {
        nv::test::readHead(fd);
        nv::test::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n");
        for (int i = 0; i < 8 && !stopping; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            nv::test::writeAll(fd, std::string(1, static_cast<char>('0' + i)));
        }
        nv::test::readHead(fd, 2000);
    });
    setProcessTimeouts({5000, 5000, 300});
    const auto start = Clock::now();
    const HttpResponse r = session_.send(get(trickle.url("/")));
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(r.error, 0u) << r.errorDetail;
    EXPECT_EQ(r.body, "01234567");
}

TEST_F(SessionTest, ServerThatStopsReadingTripsTheSendTimeout) {
    RawServer deaf([](int fd, const std::atomic<bool>& stopping) {
        nv::test::readHead(fd);
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    setProcessTimeouts({5000, 300, 0});
    HttpRequest post;
    post.method = "POST";
    post.url = deaf.url("/upload");
    post.body = std::string(64u << 20, 'u');
    const auto start = Clock::now();
    const HttpResponse r = session_.send(post);
    EXPECT_EQ(r.error, kErrorTimeout);
    EXPECT_FALSE(r.received);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST_F(SessionTest, ConnectionClosedMidBody) {
    RawServer cut([](int fd, const std::atomic<bool>&) {
        nv::test::readHead(fd);
        nv::test::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this");
    });
    const HttpResponse r = session_.send(get(cut.url("/")));
    EXPECT_EQ(r.error, kErrorConnectionAborted);
    EXPECT_TRUE(r.received);
    EXPECT_EQ(r.body, "only this");
    EXPECT_FALSE(systemErrorText(r.error).empty());
}

TEST_F(SessionTest, ConnectionResetByTheServer) {
    RawServer reset([](int fd, const std::atomic<bool>&) {
        nv::test::readHead(fd);
        const linger abortive{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    });
    const HttpResponse r = session_.send(get(reset.url("/")));
    EXPECT_EQ(r.error, kErrorConnectionReset) << r.errorDetail;
    EXPECT_FALSE(r.received);
}

TEST_F(SessionTest, ServerThatAnswersNothingOrGarbage) {
    RawServer silent([](int fd, const std::atomic<bool>&) { nv::test::readHead(fd); });
    EXPECT_EQ(session_.send(get(silent.url("/"))).error, kErrorInvalidServerResponse);

    RawServer garbage([](int fd, const std::atomic<bool>&) {
        nv::test::readHead(fd);
        nv::test::writeAll(fd, "HELLO THERE\r\n\r\n");
    });
    EXPECT_EQ(session_.send(get(garbage.url("/"))).error, kErrorInvalidServerResponse);
}

TEST_F(SessionTest, CancelFlagEndsATransfer) {
    RawServer stalled([](int fd, const std::atomic<bool>& stopping) {
        nv::test::readHead(fd);
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    HttpRequest r = get(stalled.url("/"));
    r.cancel = &cancel;
    const auto start = Clock::now();
    const HttpResponse response = session_.send(r);
    canceller.join();
    EXPECT_EQ(response.error, kErrorOperationCancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(SessionTest, SessionsOnSeveralThreadsAtOnce) {
    RecordingServer server;
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            InternetSession own("Norvale", ProxyConfig::direct());
            for (int i = 0; i < 5; ++i)
                if (own.send(get(server.raw.url("/t"))).body == "ok")
                    ++ok;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 20);
    EXPECT_EQ(server.raw.acceptedConnections(), 4);
}

}  // namespace
}  // namespace nv::inet
