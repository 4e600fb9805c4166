#pragma once

// Which programs a scope entry lets a request name: none, any, none at all,
// or exactly one. A request "names no program" when its `with` is absent.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace tessik::services::opener {

class ProgramRule {
public:
    enum class Kind {
        Default,  // only requests without a program
        Any,      // `true`: with or without one
        Never,    // `false`: no request at all
        Named,    // a string: only requests naming exactly that program
    };

    // The entry's `app` value: absent or null, a boolean or a string. Any
    // other shape fails with the text the page sees.
    static Expected<ProgramRule> parse(const nlohmann::json* app);

    ProgramRule() = default;
    static ProgramRule named(std::string program) { return ProgramRule(Kind::Named, std::move(program)); }
    static ProgramRule of(Kind kind) { return ProgramRule(kind, {}); }

    bool matches(const std::optional<std::string>& program) const;

    Kind kind() const { return m_kind; }

private:
    ProgramRule(Kind kind, std::string name) : m_kind(kind), m_name(std::move(name)) {}

    Kind m_kind = Kind::Default;
    std::string m_name;
};

}  // namespace tessik::services::opener
