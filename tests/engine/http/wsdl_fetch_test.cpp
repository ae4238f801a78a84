// Obtaining the document: the request a WSDL fetch makes, how answers are classified, imports,
// credentials, proxies, timeouts and the cached copy — all through the exports.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/inet/credential_prompt.h"
#include "platform/inet/system_error.h"
#include "platform/registry/registry.h"
#include "tests/engine/support/engine_client.h"
#include "tests/support/http_servers.h"
#include "tests/support/registry_sandbox.h"

using namespace wscore::test;
using nv::test::HttpServerRunner;

namespace {

const std::string kCalculator = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:calc" targetNamespace="urn:calc">
  <message name="AddIn"><part name="a" type="xsd:int"/><part name="b" type="xsd:int"/></message>
  <message name="AddOut"><part name="sum" type="xsd:int"/></message>
  <portType name="CalcPort"><operation name="Add"><input message="tns:AddIn"/><output message="tns:AddOut"/></operation></portType>
  <binding name="CalcBinding" type="tns:CalcPort"><soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
    <operation name="Add"><soap:operation soapAction="urn:calc#Add"/>
      <input><soap:body use="literal" namespace="urn:calc"/></input><output><soap:body use="literal"/></output></operation></binding>
  <service name="Calculator"><port name="CalcPort" binding="tns:CalcBinding"><soap:address location="http://127.0.0.1:1/calc"/></port></service>
</definitions>)";

// A WSDL whose schema imports `location` and uses its type for the part.
std::string importing(const std::string& location) {
    return R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:types" xmlns:tns="urn:svc" targetNamespace="urn:svc">
  <types><xsd:schema targetNamespace="urn:svc"><xsd:import namespace="urn:types" schemaLocation=")" +
           location + R"("/></xsd:schema></types>
  <message name="In"><part name="p" element="t:Person"/></message>
  <portType name="PT"><operation name="Get"><input message="tns:In"/></operation></portType>
  <binding name="B" type="tns:PT"><soap:binding style="document"/><operation name="Get"><input><soap:body use="literal"/></input></operation></binding>
  <service name="S"><port name="P" binding="tns:B"><soap:address location="http://127.0.0.1:1/s"/></port></service>
</definitions>)";
}

const std::string kPersonSchema =
    R"(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:types"
    elementFormDefault="qualified">
  <xsd:element name="Person"><xsd:complexType><xsd:sequence><xsd:element name="name" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>
</xsd:schema>)";

std::string errorText(std::uint32_t code) {
    return nv::inet::systemErrorText(code) + "\n";
}

class WsdlFetch : public ::testing::Test {
  protected:
    WsdlFetch() {
        server_ = std::make_unique<httplib::Server>();
        srv = server_.get();
    }
    void start() { runner = std::make_unique<HttpServerRunner>(std::move(server_)); }
    std::string url(const std::string& path) const { return runner->url(path); }

    nv::test::RegistrySandbox registry;
    // Any address that is not local goes to a refused port: nothing leaves this machine.
    nv::test::RefusedPort nowhere;
    nv::test::ScopedEnv httpProxy{"http_proxy",
                                  "http://127.0.0.1:" + std::to_string(nowhere.port())};
    nv::test::ScopedEnv noProxy{"no_proxy", std::string("127.0.0.1,localhost")};
    httplib::Server* srv;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<HttpServerRunner> runner;
};

TEST_F(WsdlFetch, TheRequestCarriesTheExpectedLines) {
    httplib::Headers seen;
    std::string target;
    srv->Get("/calc.asmx", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.headers;
        target = req.target;
        res.set_content(kCalculator, "text/xml");
    });
    start();
    EngineConnection c;
    Outcome o = c.connect(url("/calc.asmx?wsdl"));
    ASSERT_EQ(o.result, -1) << o.error;
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(c.services, (std::vector<std::string>{"Calculator", ""}));
    EXPECT_EQ(target, "/calc.asmx?wsdl");
    auto header = [&](const char* name) {
        auto it = seen.find(name);
        return it == seen.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(header("Accept-Language"), "*");
    EXPECT_EQ(header("User-Agent"), "Norvale");
    EXPECT_EQ(header("Pragma"), "no-cache");

    std::vector<std::string> ops;
    ASSERT_EQ(c.operations("Calculator", &ops).result, -1);
    EXPECT_EQ(ops, (std::vector<std::string>{"Add", ""}));
    std::vector<Record> in;
    ASSERT_EQ(c.structure("Add", true, in).result, -1);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].fieldName, "a");
    EXPECT_EQ(in[1].dataType, "int");
}

TEST_F(WsdlFetch, StatusesOtherThan200FailWithTheStatusText) {
    srv->Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    start();
    EngineConnection c;
    Outcome o = c.connect(url("/broken"));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.error,
              "The HTTP request failed for the following reason:\n     Internal Server Error");
    o = c.connect(url("/missing"));
    EXPECT_EQ(o.error, "The HTTP request failed for the following reason:\n     Not Found");
    // Probing: a 404 is a success without a model.
    ConnectOptions probe;
    probe.probeOnly = true;
    o = c.connect(url("/missing"), probe);
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(c.services.empty());
}

TEST_F(WsdlFetch, BodiesThatAreNotXmlFailWithTheParserReason) {
    srv->Get("/junk", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("this is not xml", "text/plain");
    });
    srv->Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kCalculator.substr(0, kCalculator.size() / 2), "text/xml");
    });
    srv->Get("/html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<!DOCTYPE html><html><head><meta charset=utf-8><title>Error</title></head>"
            "<body><p>Service unavailable<br></body></html>",
            "text/html");
    });
    srv->Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/xml");
    });
    start();
    const std::string prefix = "MS DOM was not able to parse the wsdl content. Details: ";
    EngineConnection c;
    for (const char* path : {"/junk", "/truncated", "/html"}) {
        Outcome o = c.connect(url(path));
        EXPECT_EQ(o.result, 0) << path;
        EXPECT_EQ(o.error.rfind(prefix, 0), 0u) << o.error;
        EXPECT_NE(o.error.find("line "), std::string::npos) << o.error;
    }
    Outcome o = c.connect(url("/empty"));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.error, prefix + "The document is empty.");
    // The connection keeps working after any of them.
    srv->Get("/good", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kCalculator, "text/xml");
    });
    EXPECT_EQ(c.connect(url("/good")).result, -1);
}

TEST_F(WsdlFetch, DocumentsWrittenAgainst1999SchemasReadAs2001) {
    std::string old = kCalculator;
    old.replace(old.find("2001/XMLSchema"), 4, "1999");
    srv->Get("/old.wsdl", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(old, "text/xml");
    });
    start();
    EngineConnection c;
    ASSERT_EQ(c.connect(url("/old.wsdl")).result, -1);
    ASSERT_EQ(c.operations("Calculator").result, -1);
    std::vector<Record> in;
    c.structure("Add", true, in);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].dataType, "int");
}

TEST_F(WsdlFetch, ImportsResolveAgainstTheImportingDocumentAndAreReadOnce) {
    std::atomic<int> schemaFetches{0};
    std::string wsdl = importing("../types/person.xsd");
    wsdl.replace(
        wsdl.find("</xsd:schema></types>"), 0,
        R"(<xsd:import namespace="urn:types" schemaLocation="/svc/types/../types/person.xsd"/>)");
    srv->Get("/svc/wsdl/service.wsdl", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(wsdl, "text/xml");
    });
    srv->Get("/svc/types/person.xsd", [&](const httplib::Request&, httplib::Response& res) {
        ++schemaFetches;
        res.set_content(kPersonSchema, "text/xml");
    });
    start();
    EngineConnection c;
    ASSERT_EQ(c.connect(url("/svc/wsdl/service.wsdl")).result, -1);
    ASSERT_EQ(c.operations("S").result, -1);
    std::vector<Record> in;
    c.structure("Get", true, in);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].fieldName, "Person");
    EXPECT_EQ(in[1].fieldName, "name");
    // "../types/person.xsd" and "/svc/types/../types/person.xsd" name one document.
    EXPECT_EQ(schemaFetches.load(), 1);
}

TEST_F(WsdlFetch, AFailedImportIsSkipped) {
    srv->Get("/a.wsdl", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(importing("missing.xsd"), "text/xml");
    });
    start();
    EngineConnection c;
    ASSERT_EQ(c.connect(url("/a.wsdl")).result, -1);
    ASSERT_EQ(c.operations("S").result, -1);
    std::vector<Record> in;
    c.structure("Get", true, in);
    ASSERT_EQ(in.size(), 1u);  // the part stays, untyped
    EXPECT_EQ(in[0].dataType, "t:Person");
}

bool basicAuthorized(const httplib::Request& req, const std::string& credential) {
    auto it = req.headers.find("Authorization");
    return it != req.headers.end() && it->second == "Basic " + nv::test::base64(credential);
}

TEST_F(WsdlFetch, BasicAuthenticationOnTheDocument) {
    srv->Get("/secure.wsdl", [](const httplib::Request& req, httplib::Response& res) {
        if (!basicAuthorized(req, "alice:s3cret")) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"wsdl\"");
            return;
        }
        res.set_content(kCalculator, "text/xml");
    });
    start();
    EngineConnection c;
    Outcome o = c.connect(url("/secure.wsdl"));
    EXPECT_EQ(o.error, "The HTTP request failed for the following reason:\n     Unauthorized");

    ConnectOptions withUser;
    withUser.httpUser = u"alice";
    withUser.httpPassword = u"s3cret";
    EXPECT_EQ(c.connect(url("/secure.wsdl"), withUser).result, -1);

    // Credentials written in the address serve as well.
    EngineConnection d;
    EXPECT_EQ(d.connect("http://alice:s3cret@127.0.0.1:" + std::to_string(runner->port()) +
                        "/secure.wsdl")
                  .result,
              -1);
}

TEST_F(WsdlFetch, TheCredentialPromptIsAskedAfterA401) {
    srv->Get("/secure.wsdl", [](const httplib::Request& req, httplib::Response& res) {
        if (!basicAuthorized(req, "bob:pw")) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Sondar test\"");
            return;
        }
        res.set_content(kCalculator, "text/xml");
    });
    start();
    std::vector<nv::inet::CredentialChallenge> asked;
    nv::inet::setCredentialPrompt([&](const nv::inet::CredentialChallenge& c)
                                      -> std::optional<nv::inet::PromptedCredentials> {
        asked.push_back(c);
        if (c.attempt == 1)
            return nv::inet::PromptedCredentials{"bob", "wrong"};
        return nv::inet::PromptedCredentials{"bob", "pw"};
    });
    EngineConnection c;
    Outcome o = c.connect(url("/secure.wsdl"));
    nv::inet::clearCredentialPrompt();
    EXPECT_EQ(o.result, -1) << o.error;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].realm, "Sondar test");
    EXPECT_EQ(asked[0].scheme, "Basic");
    EXPECT_EQ(asked[1].attempt, 2);
}

// Digest (RFC 2617, qop=auth) checked on the server side.
class DigestGuard {
  public:
    explicit DigestGuard(std::string password) : password_(std::move(password)) {}
    bool check(const httplib::Request& req, httplib::Response& res) {
        auto it = req.headers.find("Authorization");
        if (it != req.headers.end() && it->second.rfind("Digest ", 0) == 0) {
            auto field = [&](const std::string& name) {
                const std::string& h = it->second;
                std::size_t at = h.find(name + "=");
                if (at == std::string::npos)
                    return std::string();
                at += name.size() + 1;
                bool quoted = h[at] == '"';
                std::size_t end = quoted ? h.find('"', at + 1) : h.find_first_of(", ", at);
                return h.substr(at + quoted, end - at - quoted);
            };
            std::string ha1 = nv::test::md5Hex(field("username") + ":" + kRealm + ":" + password_);
            std::string ha2 = nv::test::md5Hex(req.method + ":" + field("uri"));
            std::string expected =
                nv::test::md5Hex(ha1 + ":" + field("nonce") + ":" + field("nc") + ":" +
                                 field("cnonce") + ":" + field("qop") + ":" + ha2);
            if (field("response") == expected)
                return true;
        }
        res.status = 401;
        res.set_header("WWW-Authenticate",
                       std::string("Digest realm=\"") + kRealm +
                           "\", qop=\"auth\", nonce=\"abc123\", opaque=\"xyz\"");
        return false;
    }

  private:
    static constexpr const char* kRealm = "digest-test";
    std::string password_;
};

TEST_F(WsdlFetch, DigestAuthenticationOnTheDocumentAndOnAnImport) {
    DigestGuard guard("pw");
    srv->Get("/d.wsdl", [&](const httplib::Request& req, httplib::Response& res) {
        if (guard.check(req, res))
            res.set_content(importing("person.xsd"), "text/xml");
    });
    srv->Get("/person.xsd", [&](const httplib::Request& req, httplib::Response& res) {
        if (guard.check(req, res))
            res.set_content(kPersonSchema, "text/xml");
    });
    start();
    EngineConnection c;
    ConnectOptions user;
    user.httpUser = u"carol";
    user.httpPassword = u"pw";
    ASSERT_EQ(c.connect(url("/d.wsdl"), user).result, -1);
    ASSERT_EQ(c.operations("S").result, -1);
    std::vector<Record> in;
    c.structure("Get", true, in);
    EXPECT_EQ(in.size(), 2u);  // the import came through its own challenge
}

TEST_F(WsdlFetch, BasicAuthenticationOnAnImportUsesTheDocumentCredentials) {
    srv->Get("/open.wsdl", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(importing("locked.xsd"), "text/xml");
    });
    srv->Get("/locked.xsd", [](const httplib::Request& req, httplib::Response& res) {
        if (!basicAuthorized(req, "dave:pw")) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"schemas\"");
            return;
        }
        res.set_content(kPersonSchema, "text/xml");
    });
    start();
    EngineConnection c;
    ConnectOptions user;
    user.httpUser = u"dave";
    user.httpPassword = u"pw";
    ASSERT_EQ(c.connect(url("/open.wsdl"), user).result, -1);
    ASSERT_EQ(c.operations("S").result, -1);
    std::vector<Record> in;
    c.structure("Get", true, in);
    EXPECT_EQ(in.size(), 2u);
}

TEST_F(WsdlFetch, NetworkFailuresGiveTheSystemTexts) {
    start();
    EngineConnection c;
    Outcome o = c.connect("http://nonexistent.invalid/a.wsdl");
    // With the trap proxy in the environment the name goes to the proxy; without it, to DNS.
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(o.error.empty());
    {
        nv::test::ScopedEnv noHttpProxy("http_proxy", std::nullopt);
        o = c.connect("http://nonexistent.invalid/a.wsdl");
        EXPECT_EQ(o.error, errorText(nv::inet::kErrorNameNotResolved));
    }
    nv::test::RefusedPort refused;
    o = c.connect("http://127.0.0.1:" + std::to_string(refused.port()) + "/a.wsdl");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.error, errorText(nv::inet::kErrorCannotConnect));
}

TEST_F(WsdlFetch, AStalledServerTripsTheResponseTimeout) {
    nv::test::RawServer stalled([](int fd, const std::atomic<bool>& stopping) {
        nv::test::readHead(fd);
        nv::test::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<definitions");
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    start();
    EngineConnection c;
    ConnectOptions quick;
    quick.responseTimeout = 1;
    auto begin = std::chrono::steady_clock::now();
    Outcome o = c.connect(stalled.url("/a.wsdl"), quick);
    auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.error, errorText(nv::inet::kErrorTimeout));
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(WsdlFetch, TheFixedProxyIsUsedExceptForLocalAddresses) {
    srv->Get("/calc.wsdl", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kCalculator, "text/xml");
    });
    start();
    nv::test::ForwardProxy proxy;
    nv::registry::Key key;
    ASSERT_EQ(nv::registry::Key::create(nv::registry::Hive::CurrentUser,
                                        u"Software\\Norvale\\Sondar\\Options\\Internet", key),
              nv::registry::Status::Ok);
    key.setDword(u"UseProxy", 1);
    key.setString(u"ProxyServer", u"127.0.0.1");
    key.setString(u"ProxyPort", nv::text::utf8ToUtf16(std::to_string(proxy.port())));

    EngineConnection viaProxy;
    ASSERT_EQ(
        viaProxy.connect("http://service.test:" + std::to_string(runner->port()) + "/calc.wsdl")
            .result,
        -1);
    EXPECT_EQ(proxy.requests(), 1);
    EngineConnection direct;
    ASSERT_EQ(direct.connect(url("/calc.wsdl")).result, -1);
    EXPECT_EQ(proxy.requests(), 1);  // 127.0.0.1 is local: bypassed
}

TEST_F(WsdlFetch, TheCachedCopyLoadsWithoutTheNetwork) {
    nv::test::TempDir dir("wsdl-cache");
    ASSERT_TRUE(nv::test::writeFile(dir.file("calc.wsdl"), kCalculator));
    SetWorkingDirectory(nv::text::utf8ToUtf16(dir.path()).c_str());
    EngineConnection c;
    ConnectOptions cached;
    cached.useCache = true;
    cached.cacheName = u"calc";
    Outcome o = c.connect("http://127.0.0.1:1/never-fetched.wsdl", cached);
    EXPECT_EQ(o.result, -1) << o.error;
    EXPECT_EQ(c.services, (std::vector<std::string>{"Calculator", ""}));
    cached.cacheName = u"missing";
    o = c.connect("http://127.0.0.1:1/never-fetched.wsdl", cached);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.error.rfind("Unable to load WSDL from local file. ", 0), 0u) << o.error;
    SetWorkingDirectory(nullptr);
}

TEST_F(WsdlFetch, ReloadingAConnectionClearsTheSelectedService) {
    srv->Get("/calc.wsdl", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kCalculator, "text/xml");
    });
    start();
    EngineConnection c;
    ASSERT_EQ(c.connect(url("/calc.wsdl")).result, -1);
    int32_t id = c.id();
    ASSERT_EQ(c.operations("Calculator").result, -1);
    std::vector<Record> in;
    EXPECT_EQ(c.structure("Add", true, in).result, -1);
    ASSERT_EQ(c.connect(url("/calc.wsdl")).result, -1);
    EXPECT_EQ(c.id(), id);
    Outcome o = c.structure("Add", true, in);
    EXPECT_EQ(o.error,
              "Must sucessfully analyze a WSDL location before attempting to execute service.\n");
    // An unknown operation of the selected service.
    ASSERT_EQ(c.operations("Calculator").result, -1);
    o = c.structure("Subtract", true, in);
    EXPECT_EQ(o.error, "'Subtract' is not an Operation of service 'Calculator'.\n");
}

}  // namespace
