/*
 * Checks where the links of the settings and information screens lead: to the browser when a
 * server is set and addresses can be opened, otherwise to a popup with the shipped text. The link
 * table drives the first two tests, and OpenLink walks from the bare game to each link. Expected
 * paragraphs are read from the same text files, so rewording a page needs no change here.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "platform/engine/FileText.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"

namespace {

// A link of the settings or the information screen and the page it stands for.
struct Link {
    // Tapped first, to open the screen that holds the link's own button.
    const char* opener;
    const char* button;
    const char* page;
    const char* title;
};

const Link kLinks[] = {
    {"SettingsButton", "PrivacyButton", "privacy", "Privacy Policy"},
    {"SettingsButton", "TermsButton", "terms", "Terms of Use"},
    {"InfoButton", "VisitUsButton", "about", "About Us"},
    {"InfoButton", "TreePartnerButton", "partner", "Our Tree Partner"},
};

// The first paragraph of the page's shipped text, as the game joins its lines.
std::string FirstParagraph(const std::string& page) {
    // Reports a missing file without stopping the test, because the fatal checks can't be used in
    // a function that returns a value.
    std::optional<std::string> text = ReadWholeFile(std::string(QF_SOURCE_DIR) + "/assets/pages/" + page + ".txt");
    if (!text) {
        ADD_FAILURE() << "no shipped text for " << page;
        return "";
    }
    // With no blank line in the text, find gives npos and the whole text is taken.
    std::string first = text->substr(0, text->find("\n\n"));
    for (char& letter : first) {
        letter = letter == '\n' ? ' ' : letter;
    }
    return first;
}

void OpenLink(GameHarness& game, const Link& link) {
    // Back returns false once nothing is left to close. Without this, the popups of the link
    // before would cover the opener.
    while (game.Back()) {
    }
    ASSERT_TRUE(game.Tap(link.opener));
    game.Run(0.5);
    ASSERT_TRUE(game.Tap(link.button));
}

TEST(PagesTest, WithAServerEachLinkOpensItsPageThere) {
    GameHarness game("http://127.0.0.1:8765/");
    game.StartGame();
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.button);
        OpenLink(game, link);
        ASSERT_FALSE(game.system.openedUrls.empty());
        // The server was given with a closing slash, yet the address must hold just one before the
        // page name.
        EXPECT_EQ(game.system.openedUrls.back(), std::string("http://127.0.0.1:8765/") + link.page);
        EXPECT_FALSE(game.Shows("PagePopup"));
    }
}

TEST(PagesTest, WithoutAServerOrABrowserEachLinkShowsTheShippedTextFromItsTop) {
    struct Setting {
        const char* what;
        const char* server;
        bool browser;
    };
    const Setting settings[] = {{"no server", "", true}, {"a server but no browser", "http://127.0.0.1:8765", false}};
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        GameHarness game(setting.server);
        game.system.canOpenUrls = setting.browser;
        game.StartGame();
        for (const Link& link : kLinks) {
            SCOPED_TRACE(link.button);
            OpenLink(game, link);
            game.Run(0.5);
            ASSERT_TRUE(game.Shows("PagePopup"));
            EXPECT_EQ(game.TextOf("PagePopup/Panel/Ribbon/Title").text, link.title);
            std::string view = std::string("PagePopup/Panel/") + link.page + "Page";
            EXPECT_TRUE(game.Shows(view));
            EXPECT_EQ(game.TextOf(view + "/Content/Paragraph0").text, FirstParagraph(link.page));
            // The pages share one popup, so the views of links opened earlier must be hidden
            // again. Comparing addresses works because link refers to an element of the table.
            for (const Link& other : kLinks) {
                if (&other != &link) {
                    EXPECT_FALSE(game.Shows(std::string("PagePopup/Panel/") + other.page + "Page"));
                }
            }
        }
    }
}

TEST(PagesTest, ALongPageScrollsAndOpensAgainAtItsTop) {
    GameHarness game;
    game.StartGame();
    OpenLink(game, kLinks[0]);
    game.Run(0.5);
    auto& view = *game.Find("PagePopup/Panel/privacyPage").GetComponent<ScrollArea>();
    Node& content = game.Find("PagePopup/Panel/privacyPage/Content");
    // Taken before the drag, as the resting position to return to.
    float top = content.localPosition().y;
    EXPECT_GT(view.Drag(400.0f), 0.0f) << "the policy is taller than its view";
    EXPECT_LT(view.verticalNormalizedPosition, 1.0f);

    ASSERT_TRUE(game.Back());
    // Back closed only the page, and the settings are still open beneath, so the link is tapped
    // without its opener.
    ASSERT_TRUE(game.Tap("PrivacyButton"));
    game.Run(0.5);
    EXPECT_FLOAT_EQ(content.localPosition().y, top);
}

}  // namespace
