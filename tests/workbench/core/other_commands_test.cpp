// The commands that hand addresses to the desktop: "Show WSDL" without credentials, the help
// pages in the build tree (every topic page and every link between them), the vendor's site,
// and what the user is told when a page is missing or nothing can open it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "platform/com/clipboard.h"
#include "platform/com/data_object.h"
#include "tests/workbench/support/recording_desktop.h"
#include "tests/workbench/support/workbench_harness.h"
#include "workbench/core/commands/other_commands.h"
#include "workbench/core/help/help_topics.h"
#include "workbench/core/session/app_info.h"

namespace sondar {
namespace {

// Where the build puts the program: the help pages are copied beside it.
const QString kBuildProgramFolder = QStringLiteral(NV_BUILD_PROGRAM_FOLDER);

class OtherCommandsTest : public ::testing::Test {
  protected:
    OtherCommandsTest() { harness.core.state().programFolder = kBuildProgramFolder; }

    test::CoreHarness harness;
    test::RecordingDesktop desktop;
    OtherCommands commands{harness.core.context(), desktop};
};

TEST(CredentialStripping, RemovesUserAndPasswordAndKeepsTheRest) {
    EXPECT_EQ(withoutCredentials(QStringLiteral("http://user:pw@host:8080/svc?wsdl")),
              QStringLiteral("http://host:8080/svc?wsdl"));
    EXPECT_EQ(withoutCredentials(QStringLiteral("https://alice@example.org/a.wsdl")),
              QStringLiteral("https://example.org/a.wsdl"));
    // A password with "@" in it must not leave its tail behind.
    EXPECT_EQ(withoutCredentials(QStringLiteral("http://bob:p@ss@w0rd@host/x?wsdl")),
              QStringLiteral("http://host/x?wsdl"));
}

TEST(CredentialStripping, LeavesLocationsWithoutCredentialsAlone) {
    for (const QString& location :
         {QStringLiteral("http://127.0.0.1:8089/demo?wsdl"),
          QStringLiteral("http://host/people/a@b.wsdl"),  // "@" in the path only
          QStringLiteral("http://host?mail=a@b"), QStringLiteral("http://host#a@b"),
          QStringLiteral("/home/someone/mail@home//x.wsdl"),  // a local path, no scheme
          QStringLiteral("file:///srv/a@b.wsdl")})
        EXPECT_EQ(withoutCredentials(location), location) << location.toStdString();
}

TEST(CredentialStripping, KeepsAtMost250CharactersAfterTheCredentials) {
    const QString rest = QStringLiteral("host/") + QString(300, QLatin1Char('p'));
    const QString stripped = withoutCredentials(QStringLiteral("http://u:pw@") + rest);
    EXPECT_EQ(stripped, QStringLiteral("http://") + rest.left(250));
    // Short enough: nothing is cut.
    EXPECT_EQ(withoutCredentials(QStringLiteral("http://u:pw@") + rest.left(250)),
              QStringLiteral("http://") + rest.left(250));
}

TEST_F(OtherCommandsTest, ShowWsdlOpensTheTrimmedLocationWithoutCredentials) {
    harness.view.location = QStringLiteral("  http://demo:secret@127.0.0.1:8089/demo?wsdl \t");
    commands.showWsdl();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl(QStringLiteral("http://127.0.0.1:8089/demo?wsdl")));
    EXPECT_TRUE(desktop.opened[0].userInfo().isEmpty());
    EXPECT_TRUE(harness.messages.shown.isEmpty());
}

TEST_F(OtherCommandsTest, ShowWsdlOpensALocalPathAsAFile) {
    harness.view.location = QStringLiteral("/srv/services/orders.wsdl");
    commands.showWsdl();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened[0].isLocalFile());
    EXPECT_EQ(desktop.opened[0].toLocalFile(), QStringLiteral("/srv/services/orders.wsdl"));

    // Relative to where the program was started; the current directory stays where it was.
    const QString before = QDir::currentPath();
    harness.view.location = QStringLiteral("orders.wsdl");
    commands.showWsdl();
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[1].toLocalFile(), QDir(before).absoluteFilePath("orders.wsdl"));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(OtherCommandsTest, ShowWsdlWithNoLocationSaysSoAndOpensNothing) {
    for (const QString& location : {QString(), QStringLiteral("   ")}) {
        harness.view.location = location;
        commands.showWsdl();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(harness.messages.shown,
              QStringList(2, QStringLiteral("          No WSDL specified.          ")));
}

TEST_F(OtherCommandsTest, ADesktopThatCannotOpenIsReportedWithoutThePassword) {
    desktop.answer = false;
    harness.view.location = QStringLiteral("http://demo:secret@host/x?wsdl");
    commands.showWsdl();
    commands.visitWebsite();
    ASSERT_EQ(harness.messages.shown.size(), 2);
    EXPECT_TRUE(harness.messages.shown[0].contains(QStringLiteral("http://host/x?wsdl")));
    EXPECT_FALSE(harness.messages.shown[0].contains(QStringLiteral("secret")));
    EXPECT_TRUE(harness.messages.shown[1].contains(appinfo::makerWebAddress()));

    // A help page that exists but cannot be shown: a message, and no success status.
    commands.helpContents();
    EXPECT_EQ(harness.messages.shown.size(), 3);
    EXPECT_FALSE(harness.status.texts.contains(QStringLiteral("Help Launched")));
}

TEST(HelpTopics, TheHelpFolderIsBesideTheProgramFolder) {
    EXPECT_EQ(help::helpFolder(QStringLiteral("/opt/sondar/bin/")),
              QStringLiteral("/opt/sondar/share/sondar/help/"));
    EXPECT_EQ(help::helpFolder(QStringLiteral("/opt/sondar/bin")),
              QStringLiteral("/opt/sondar/share/sondar/help/"));
    EXPECT_EQ(help::topicPage(QStringLiteral("/p/bin/"), 999), QString());
    // Each topic has a page of its own.
    QSet<QString> pages;
    for (int topic : help::knownTopics())
        pages.insert(help::topicPage(QStringLiteral("/p/bin/"), topic));
    pages.insert(help::contentsPage(QStringLiteral("/p/bin/")));
    pages.insert(help::tutorialPage(QStringLiteral("/p/bin/")));
    EXPECT_EQ(pages.size(), help::knownTopics().size() + 2);
}

TEST(HelpTopics, ThePagesOfTheWindowsThatExistAreBuilt) {
    for (const QString& page :
         {help::contentsPage(kBuildProgramFolder), help::tutorialPage(kBuildProgramFolder),
          help::topicPage(kBuildProgramFolder, help::kTopicOptions),
          help::topicPage(kBuildProgramFolder, help::kTopicFeedback)})
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
}

// Every link between the pages, and every anchor a link names, exists; every web address
// belongs to the invented vendor's domain.
TEST(HelpTopics, EveryLinkOfTheShippedPagesResolves) {
    const QDir folder(help::helpFolder(kBuildProgramFolder));
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GE(pages.size(), 4);
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    static const QRegularExpression anchor(QStringLiteral("id=\"([^\"]*)\""));
    int localLinks = 0;
    for (const QString& page : pages) {
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QUrl target(it.next().captured(1));
            const std::string where = page.toStdString() + ": " + target.toString().toStdString();
            if (!target.scheme().isEmpty()) {
                EXPECT_TRUE(target.scheme() == QLatin1String("https") ||
                            target.scheme() == QLatin1String("http"))
                    << where;
                EXPECT_TRUE(target.host().endsWith(QLatin1String(".example"))) << where;
                continue;
            }
            ++localLinks;
            const QString targetFile = target.path().isEmpty() ? page : target.path();
            QFile linked(folder.filePath(targetFile));
            if (!linked.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "no such page: " << where;
                continue;
            }
            if (!target.fragment().isEmpty()) {
                const QString linkedHtml = QString::fromUtf8(linked.readAll());
                bool found = false;
                for (auto ids = anchor.globalMatch(linkedHtml); ids.hasNext() && !found;)
                    found = ids.next().captured(1) == target.fragment();
                EXPECT_TRUE(found) << where;
            }
        }
    }
    EXPECT_GT(localLinks, pages.size());
}

TEST_F(OtherCommandsTest, HelpCommandsOpenTheirPagesAndReport) {
    const QString before = QDir::currentPath();
    commands.helpContents();
    commands.productFeedback();
    commands.tutorial();
    commands.openHelpTopic(help::kTopicOptions);
    commands.openHelpTopic(12345);  // no such topic: the contents
    const QList<QUrl> expected = {
        QUrl::fromLocalFile(help::contentsPage(kBuildProgramFolder)),
        QUrl::fromLocalFile(help::topicPage(kBuildProgramFolder, help::kTopicFeedback)),
        QUrl::fromLocalFile(help::tutorialPage(kBuildProgramFolder)),
        QUrl::fromLocalFile(help::topicPage(kBuildProgramFolder, help::kTopicOptions)),
        QUrl::fromLocalFile(help::contentsPage(kBuildProgramFolder))};
    EXPECT_EQ(desktop.opened, expected);
    EXPECT_EQ(harness.status.texts, QStringList({QStringLiteral("Help Launched"),
                                                 QStringLiteral("Product Feedback Displayed")}));
    EXPECT_TRUE(harness.messages.shown.isEmpty());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(OtherCommandsTest, AMissingHelpPageIsReportedAndNothingOpens) {
    // The knowledge-base window's page is not shipped yet.
    const QString page = help::topicPage(kBuildProgramFolder, help::kTopicKnowledgeBase);
    ASSERT_FALSE(QFileInfo::exists(page));
    commands.openHelpTopic(help::kTopicKnowledgeBase);
    // A program folder without any pages: the contents and feedback give no status either.
    harness.core.state().programFolder = QString::fromStdString(harness.registry.dir()) + "/bin/";
    commands.helpContents();
    commands.productFeedback();
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(harness.messages.shown.size(), 3);
    EXPECT_TRUE(harness.messages.shown[0].contains(QDir::toNativeSeparators(page)));
    EXPECT_TRUE(harness.messages.shown[1].contains(QStringLiteral("index.html")));
    EXPECT_TRUE(harness.status.texts.isEmpty());
}

TEST_F(OtherCommandsTest, VisitWebsiteOpensTheVendorsHomePage) {
    commands.visitWebsite();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl(appinfo::makerWebAddress()));
    EXPECT_EQ(desktop.opened[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(desktop.opened[0].host().endsWith(QLatin1String(".example")));
}

TEST_F(OtherCommandsTest, CreateLinkPutsTheServersLinkOnTheOleClipboard) {
    ASSERT_TRUE(harness.comReady);
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
    harness.core.state().currentWsdl = QStringLiteral("http://127.0.0.1:8089/demo?wsdl");
    harness.core.state().currentService = QStringLiteral("DemoService");
    EXPECT_TRUE(commands.createLink(QStringLiteral("EchoString")));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(u"Link Source")));
    EXPECT_TRUE(harness.messages.shown.isEmpty());
    // The server's object must not outlive the test on the clipboard.
    OleSetClipboard(nullptr);
}

}  // namespace
}  // namespace sondar
