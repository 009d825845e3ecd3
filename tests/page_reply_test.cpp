// What the page receives for a command's outcome, whatever bytes the command produced.
#include "page_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace mavelo {
namespace {

// Each invalid byte, in a plain string value, in a string nested in an object, or in a failure
// message, must come back as one U+FFFD character rather than as an exception.
TEST(PageReply, InvalidUtf8InResultsAndFailuresIsReplacedNotThrown) {
  // A file saved under a home folder whose name is Latin-1 ("josé" as one 0xE9 byte).
  const std::string latin1_path = "/home/jos\xE9/Documents/MAVELO/liste.pdf";
  CommandRegistry registry;
  registry.add("enregistrer", {}, [&](const CommandArgs&) { return Json(latin1_path); });
  // The explicit Json return type is needed because a lambda whose body only throws would
  // otherwise deduce void.
  registry.add("echouer", {}, [&](const CommandArgs&) -> Json {
    throw CommandFailure("Écriture fichier impossible : " + latin1_path);
  });
  registry.add("objet", {}, [&](const CommandArgs&) { return Json{{"path", latin1_path}}; });

  // A successful reply's text is JSON, so it is parsed back before comparing.
  const PageReply saved = page_reply(registry.invoke("enregistrer", Json::object()));
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(Json::parse(saved.text), "/home/jos\uFFFD/Documents/MAVELO/liste.pdf");
  const PageReply object = page_reply(registry.invoke("objet", Json::object()));
  EXPECT_EQ(Json::parse(object.text)["path"], "/home/jos\uFFFD/Documents/MAVELO/liste.pdf");

  // A failure's text is the bare message, not JSON, so it is compared as written.
  const PageReply failed = page_reply(registry.invoke("echouer", Json::object()));
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.text,
            "Écriture fichier impossible : /home/jos\uFFFD/Documents/MAVELO/liste.pdf");
}

TEST(PageReply, ValidTextIsPassedAsItIs) {
  // The expected text is compact, with keys in sorted order ("nom" before "ok"), and valid UTF-8
  // such as "ï" is kept unchanged.
  EXPECT_EQ(page_reply(CommandResult{true, Json{{"ok", true}, {"nom", "Aïcha"}}, "", false}).text,
            R"({"nom":"Aïcha","ok":true})");
  // A null value with ok true still yields the JSON text "null", not an empty string.
  EXPECT_EQ(page_reply(CommandResult{true, nullptr, "", false}).text, "null");
  EXPECT_EQ(page_reply(CommandResult{false, nullptr, "Caractère base64 invalide", false}).text,
            "Caractère base64 invalide");
}

}  // namespace
}  // namespace mavelo
