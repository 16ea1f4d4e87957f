/*
 * Settles a code page name in upper case, answering none and CP437 itself and passing other plain
 * names to LookUpCodePage. A charset named by a font takes the same path once its Windows prefix
 * is cut, but its failure carries no message.
 */
#include "host/codepage/code_page_by_name.h"

#include <algorithm>
#include <cctype>

#include "font/quote_input.h"
#include "host/codepage/code_page_source.h"

namespace host {
namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

std::optional<fenro::CodePage> CodePageByName(const std::string& name, std::string& error) {
  const std::string upper = Upper(name);
  if (upper == "NONE") return fenro::NoCodePage();
  if (upper == "CP437" || upper == "IBM437" || upper == "437") return fenro::Cp437Page();
  // Only a plain name: iconv would take "//TRANSLIT" and the like, and "" for the locale's set.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
  });
  fenro::CodePage page{upper, {}, false, true};
  // A name that is not plain never reaches the lookup and ends in the same error as an unknown
  // one.
  const CodePageLookup found = plain ? LookUpCodePage(upper, page) : CodePageLookup::Unknown;
  if (found == CodePageLookup::Unknown) {
    error =
        "option --codepage takes a code page iconv knows (such as CP850, CP866, KOI8-R, "
        "ISO-8859-2, CP1251) or none, not '" +
        fenro::QuoteInput(name) + "'";
    return std::nullopt;
  }
  if (found == CodePageLookup::Multibyte) {
    error = "option --codepage takes a code page of one byte a character; " +
            fenro::QuoteInput(name) + " is not one";
    return std::nullopt;
  }
  return page;
}

std::optional<fenro::CodePage> CodePageOfCharset(const std::string& charset) {
  // X fonts name Windows pages "MICROSOFT-CP1251"; iconv knows them as "CP1251".
  const std::string prefix = "MICROSOFT-";
  const std::string upper = Upper(charset);
  // "microsoft-cp1251" becomes "CP1251", while "ISO8859-5" has no prefix and stays whole.
  const std::string bare = upper.rfind(prefix, 0) == 0 ? upper.substr(prefix.size()) : upper;
  // "MICROSOFT-" alone leaves bare empty; NONE has to stop here, as CodePageByName would return a
  // page for it.
  if (bare.empty() || bare == "NONE") return std::nullopt;  // "none" is no charset
  std::string error;
  return CodePageByName(bare, error);
}

}  // namespace host
