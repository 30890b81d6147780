/*
 * Picks the test for truth by the JSON value's stored type, without looking inside texts or
 * containers. So the text "0" and the array [0] are both true, since neither is empty, while the
 * number 0 is false.
 */
#include "orvy_lessons/json_truth.h"

namespace lessons {

bool truthy(const base::Json& value) {
    switch (value.type()) {
        case base::Json::value_t::null:
            return false;
        case base::Json::value_t::boolean:
            return value.get<bool>();
        case base::Json::value_t::number_integer:
        case base::Json::value_t::number_unsigned:
        case base::Json::value_t::number_float:
            return value.get<double>() != 0;
        case base::Json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case base::Json::value_t::array:
        case base::Json::value_t::object:
            return !value.empty();
        default:
            return false;
    }
}

}  // namespace lessons
