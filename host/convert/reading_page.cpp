/*
 * Chooses the page in order of precedence: the font's charset counts only for a font of its own
 * codes, and an explicit option overrides it. Even then the charset's page is returned, since
 * NamesThroughCharset needs it.
 */
#include "host/convert/reading_page.h"

#include <utility>

#include "font/quote_input.h"
#include "host/codepage/code_page_by_name.h"

namespace host {

ReadingPage PageToReadIn(const ConvertOptions& options, bool unicode, const std::string& charset) {
  if (unicode || charset.empty()) return {options.codePage, std::nullopt, ""};
  std::optional<fenro::CodePage> own = CodePageOfCharset(charset);
  if (options.codePageGiven) return {options.codePage, std::move(own), ""};
  const std::string named = fenro::QuoteInput(charset);
  if (!own) {
    return {fenro::NoCodePage(), std::nullopt,
            "code page none, its codes as they are: the font's charset " + named +
                " is no one-byte code page iconv knows (--codepage names one)"};
  }
  std::string note = "code page " + own->name + ", the font's own charset " + named +
                     " (--codepage names another)";
  // Copied before own is moved from, as both fields hold this page.
  fenro::CodePage page = *own;
  return {std::move(page), std::move(own), std::move(note)};
}

}  // namespace host
