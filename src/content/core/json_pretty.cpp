#include "content/core/json_pretty.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// The reader's events written out as they come. The layout is the library's pretty dump: "{" and
// "[" alone when empty, else each member on its own line two spaces deeper, the closing bracket
// on a line of its own at the container's depth.
class PrettyWriter {
public:
    explicit PrettyWriter(const JsonPrettyOptions &options)
        : m_options(options) {}

    std::string take() { return std::move(m_out); }

    bool null() { return scalar("null"); }
    bool boolean(bool value) { return scalar(value ? "true" : "false"); }
    bool number_integer(Json::number_integer_t value) { return integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return integer(value); }
    bool number_float(Json::number_float_t value, const std::string &) {
        // The library's own shortest form ("1.0", "1500.0", "1e+300").
        return scalar(Json(value).dump());
    }
    bool string(std::string &value) { return scalar(escaped(value)); }
    bool binary(Json::binary_t &) { return false; }
    bool start_object(std::size_t) { return open('{'); }
    bool end_object() { return close('}'); }
    bool start_array(std::size_t) { return open('['); }
    bool end_array() { return close(']'); }
    bool key(std::string &name) {
        newMember();
        m_out += escaped(name);
        m_out += ": ";
        m_keyWritten = true;
        return written();
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    static std::string escaped(const std::string &text) {
        return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    template <typename Integer> bool integer(Integer value) {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        return scalar(std::string_view(digits, std::size_t(end - digits)));
    }

    // A member of the open container starts: after a comma unless it is the first, on a line of
    // its own, indented.
    void newMember() {
        if (m_members.empty()) {
            return;
        }
        m_out += m_members.back() > 0 ? ",\n" : "\n";
        ++m_members.back();
        m_out.append(2 * m_members.size(), ' ');
    }

    void beforeValue() {
        if (m_keyWritten) {
            m_keyWritten = false;
            return;
        }
        newMember();
    }

    bool scalar(std::string_view text) {
        beforeValue();
        m_out += text;
        return written();
    }

    bool open(char bracket) {
        if (m_members.size() >= std::size_t(m_options.maxDepth)) {
            return false;
        }
        beforeValue();
        m_out += bracket;
        m_members.push_back(0);
        return written();
    }

    bool close(char bracket) {
        const std::size_t members = m_members.back();
        m_members.pop_back();
        if (members > 0) {
            m_out += '\n';
            m_out.append(2 * m_members.size(), ' ');
        }
        m_out += bracket;
        return written();
    }

    // False (the reading stops) past the bound or once cancelled.
    bool written() {
        const auto size = qsizetype(m_out.size());
        if (size > m_options.maxBytes) {
            return false;
        }
        if (!m_firstSent && m_options.onFirstBytes && size >= m_options.firstBytes) {
            m_firstSent = true;
            m_options.onFirstBytes(m_out);
        }
        if ((++m_events & 0xFFFF) == 0 && m_options.cancelled && m_options.cancelled->load()) {
            return false;
        }
        return true;
    }

    const JsonPrettyOptions &m_options;
    std::string m_out;
    // The members written so far in each open container, innermost last.
    std::vector<std::size_t> m_members;
    bool m_keyWritten = false;
    bool m_firstSent = false;
    quint32 m_events = 0;
};

} // namespace

std::optional<std::string> writePrettyJson(const QByteArray &utf8, const JsonPrettyOptions &options) {
    PrettyWriter writer(options);
    if (!Json::sax_parse(utf8.cbegin(), utf8.cend(), &writer)) {
        return std::nullopt;
    }
    return writer.take();
}

} // namespace tavrin
