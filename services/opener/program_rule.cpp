/*
 * Turns a scope entry's `app` value into a rule by its JSON type, then tests a request's optional
 * program name against that rule's kind.
 */
#include "services/opener/program_rule.h"

namespace tessik::services::opener {

Expected<ProgramRule> ProgramRule::parse(const nlohmann::json* app) {
    if (!app || app->is_null()) return ProgramRule();
    if (app->is_boolean()) return of(app->get<bool>() ? Kind::Any : Kind::Never);
    if (app->is_string()) return named(app->get<std::string>());
    return fail("data did not match any variant of untagged enum Application");
}

bool ProgramRule::matches(const std::optional<std::string>& program) const {
    switch (m_kind) {
        case Kind::Default:
            return !program;
        case Kind::Any:
            return true;
        case Kind::Never:
            return false;
        case Kind::Named:
            // An absent program equals no name, and the comparison is exact, so case counts.
            return program && *program == m_name;
    }
    return false;
}

}  // namespace tessik::services::opener
