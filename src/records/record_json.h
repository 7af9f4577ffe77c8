// The one mechanism behind every record's JSON forms: a record is described once by a table of
// fields (key, member, kind), and the readers (JSON text and parsed values, object and array
// forms) and writers (compact, pretty, value) are derived from that table.
//
// A record type R is described by specialising RecordSpec<R>:
//     template <> struct RecordSpec<Subtask> {
//         static constexpr std::string_view name = "Subtask";
//         static constexpr auto fields = std::tuple{
//             field::required("id", &Subtask::id), ...};
//     };
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/result.h"
#include "common/try.h"
#include "records/clearable.h"
#include "records/json_text.h"
#include "records/json_text_reader.h"

namespace orvane {

// Turns records into JSON and back by walking the field tuple of RecordSpec. An entry point hands
// the input to Codec<T>, and a record codec passes each member to the codec of the member's type,
// so nesting follows the C++ types. Object readers mark the fields seen and settle the absent ones
// afterwards; array readers settle them place by place. Record, list and nullable codecs read into
// a local value and move it out only on success. Writers append to one string and share no other
// state.
template <typename R>
struct RecordSpec;

// Keeps the record codec from matching other types. The RecordSpec must be visible before Codec<R>
// is first used, or the type counts as undescribed and finds only the undefined primary Codec.
template <typename T>
concept DescribedRecord = requires {
    RecordSpec<T>::name;
    RecordSpec<T>::fields;
};

namespace field {

// How a field behaves when its key is absent from an object or its element is missing at the
// end of an array.
enum class Kind {
    required,       // absent: "missing field"; missing element: "invalid length"
    defaulted,      // absent or missing element: the field's default
    optional,       // absent: none; missing element: "invalid length"
    optional_tail,  // absent or missing element: none
    clearable,      // absent or missing element: absent; null clears
};

// One row of a field table. Record and Member are kept as names so that generic code can pick
// Codec<Member> from a row alone.
template <typename R, typename M>
struct Spec {
    using Record = R;
    using Member = M;
    // A view without ownership, so the key must be a literal or other static text.
    std::string_view key;
    M R::*member;
    Kind kind;
    // A plain function pointer, so that the row stays usable in a constexpr table.
    M (*make_default)() = nullptr;  // none: the member's initializer

    // Decides only about a missing element at the end of an array. An optional field is lenient in
    // an object but not here, which is the whole difference between optional and optional_tail.
    bool falls_back_in_array() const { return kind != Kind::required && kind != Kind::optional; }
};

template <typename R, typename M>
constexpr Spec<R, M> required(std::string_view key, M R::*member) {
    return {key, member, Kind::required};
}
// type_identity_t lets M be deduced from the member pointer alone, so a captureless lambda can be
// passed and converted to the function pointer.
template <typename R, typename M>
constexpr Spec<R, M> defaulted(std::string_view key, M R::*member,
                               std::type_identity_t<M> (*make_default)()) {
    return {key, member, Kind::defaulted, make_default};
}
// The default is the member's initializer, as a value-initialised record holds it.
template <typename R, typename M>
constexpr Spec<R, M> defaulted(std::string_view key, M R::*member) {
    return {key, member, Kind::defaulted};
}
template <typename R, typename M>
constexpr Spec<R, M> optional(std::string_view key, M R::*member) {
    return {key, member, Kind::optional};
}
template <typename R, typename M>
constexpr Spec<R, M> optional_tail(std::string_view key, M R::*member) {
    return {key, member, Kind::optional_tail};
}
template <typename R, typename M>
constexpr Spec<R, M> clearable(std::string_view key, M R::*member) {
    return {key, member, Kind::clearable};
}

}  // namespace field

// ---- Codecs: reading and writing one value of a member type ----

template <typename T>
struct Codec;

namespace detail {

// For a number of the wrong kind, used when the type does not fit at all, such as a float for an
// integer member; a number merely out of range goes to invalid_value.
inline std::string invalid_type(std::string_view found, std::string_view expecting) {
    std::string text = "invalid type: ";
    text += found;
    text += ", expected ";
    text += expecting;
    return text;
}

inline std::string invalid_value(std::string_view found, std::string_view expecting) {
    std::string text = "invalid value: ";
    text += found;
    text += ", expected ";
    text += expecting;
    return text;
}

// From JSON text: the next value is of the wrong kind; it is read (when a scalar) so that the
// error stands at its last character, or its own syntax error is given.
inline std::string invalid_type_at(JsonTextReader& reader, std::string_view expecting) {
    auto found = reader.describe_next_unexpected();
    if (!found) return found.error();
    return reader.error_here(invalid_type(*found, expecting));
}

// Two spaces a level, so level 2 gives four. The level must not be negative, as the cast would
// turn it into a huge count.
inline void append_indent(std::string& out, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// Goes by exact type, not by width: where int64_t is long, a long long member stops the build at
// the static_assert.
template <typename I>
constexpr std::string_view integer_expecting() {
    if constexpr (std::is_same_v<I, std::int64_t>)
        return "i64";
    else if constexpr (std::is_same_v<I, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<I, std::uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<I, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<I, std::uint64_t>)
        return "u64";
    else
        static_assert(sizeof(I) == 0, "unsupported integer width");
}

// The limit is widened to 64 bits unsigned, so the comparison has no sign trouble: 70000 exceeds
// 65535 and does not fit a uint16_t, and 2147483648 does not fit an int32_t.
template <typename I>
std::optional<I> fit_unsigned(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return std::nullopt;
    return static_cast<I>(value);
}

// Expects a negative value and so checks only the lower limit; a large positive one would pass
// unchecked. -2147483649 does not fit an int32_t.
template <typename I>
std::optional<I> fit_negative(std::int64_t value) {
    // No negative number fits an unsigned type, so -1 for a uint16_t ends as "invalid value", not
    // as a wrapped 65535.
    if constexpr (std::is_unsigned_v<I>) {
        return std::nullopt;
    } else {
        if (value < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return std::nullopt;
        return static_cast<I>(value);
    }
}

}  // namespace detail

template <>
struct Codec<std::string> {
    static constexpr std::string_view expecting = "a string";

    // The end of input is told apart from a wrong kind, since there is no found value to describe
    // at the end.
    static Status read_text(JsonTextReader& reader, std::string& out) {
        const auto next = reader.peek_after_whitespace();
        if (next && *next == '"') return reader.parse_string(out);
        if (!next) return fail(reader.error_at_next("EOF while parsing a value"));
        return fail(detail::invalid_type_at(reader, expecting));
    }
    static Status read_value(const nlohmann::json& value, std::string& out) {
        if (!value.is_string())
            return fail(detail::invalid_type(describe_found_value(value), expecting));
        out = value.get_ref<const std::string&>();
        return {};
    }
    static void write_compact(std::string& out, const std::string& value) {
        append_json_string(out, value);
    }
    static void write_pretty(std::string& out, const std::string& value, int) {
        append_json_string(out, value);
    }
    static nlohmann::json to_value(const std::string& value) { return value; }
    static void write_value_text(std::string& out, const std::string& value) {
        append_json_string(out, value);
    }
};

template <>
struct Codec<bool> {
    static constexpr std::string_view expecting = "a boolean";

    static Status read_text(JsonTextReader& reader, bool& out) {
        const auto next = reader.peek_after_whitespace();
        if (!next) return fail(reader.error_at_next("EOF while parsing a value"));
        // The first letter decides the kind and parse_literal checks the rest, so a misspelt word
        // gives a syntax error instead of "invalid type".
        if (*next == 't' || *next == 'f') {
            ORVANE_TRY(literal, reader.parse_literal());
            out = literal.get<bool>();
            return {};
        }
        return fail(detail::invalid_type_at(reader, expecting));
    }
    static Status read_value(const nlohmann::json& value, bool& out) {
        if (!value.is_boolean())
            return fail(detail::invalid_type(describe_found_value(value), expecting));
        out = value.get<bool>();
        return {};
    }
    static void write_compact(std::string& out, bool value) { out += value ? "true" : "false"; }
    static void write_pretty(std::string& out, bool value, int) { write_compact(out, value); }
    static nlohmann::json to_value(bool value) { return value; }
    static void write_value_text(std::string& out, bool value) { write_compact(out, value); }
};

template <>
struct Codec<double> {
    static constexpr std::string_view expecting = "f64";

    static Status read_text(JsonTextReader& reader, double& out) {
        const auto next = reader.peek_after_whitespace();
        if (!next) return fail(reader.error_at_next("EOF while parsing a value"));
        // Integers are accepted for a double. Those beyond 2^53 in size may be rounded by the
        // conversion.
        if (*next == '-' || (*next >= '0' && *next <= '9')) {
            ORVANE_TRY(number, reader.parse_number());
            switch (number.kind) {
                case JsonNumber::Kind::unsigned_int:
                    out = static_cast<double>(number.unsigned_value);
                    break;
                case JsonNumber::Kind::negative_int:
                    out = static_cast<double>(number.signed_value);
                    break;
                case JsonNumber::Kind::floating:
                    out = number.float_value;
                    break;
            }
            return {};
        }
        return fail(detail::invalid_type_at(reader, expecting));
    }
    static Status read_value(const nlohmann::json& value, double& out) {
        if (!value.is_number())
            return fail(detail::invalid_type(describe_found_value(value), expecting));
        out = value.get<double>();
        return {};
    }
    static void write_compact(std::string& out, double value) { append_json_float(out, value); }
    static void write_pretty(std::string& out, double value, int) { append_json_float(out, value); }
    static nlohmann::json to_value(double value) {
        // JSON has no infinity or NaN, so null takes their place. Reading that null back into a
        // plain double fails.
        if (!std::isfinite(value)) return nullptr;
        return value;
    }
    // A non-finite float is null in the value form, as `append_json_float` writes it.
    static void write_value_text(std::string& out, double value) { append_json_float(out, value); }
};

// bool is integral too and is kept out, as it has its own codec with other JSON forms.
template <typename I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static constexpr std::string_view expecting = detail::integer_expecting<I>();

    static Status read_text(JsonTextReader& reader, I& out) {
        const auto next = reader.peek_after_whitespace();
        if (!next) return fail(reader.error_at_next("EOF while parsing a value"));
        // Only a digit or a minus can begin a number; everything else is reported as a wrong kind
        // before parse_number is tried.
        if (*next != '-' && !(*next >= '0' && *next <= '9')) {
            return fail(detail::invalid_type_at(reader, expecting));
        }
        // The number is parsed whole before its range is judged, so a range error is given at the
        // position after it.
        ORVANE_TRY(number, reader.parse_number());
        auto text = store(number, out);
        if (!text.empty()) return fail(reader.error_here(text));
        return {};
    }
    // Brings a parsed number into the JsonNumber form, so that text and value input share the
    // range checks and the wording of store.
    static Status read_value(const nlohmann::json& value, I& out) {
        JsonNumber number;
        if (value.is_number_float()) {
            number.kind = JsonNumber::Kind::floating;
            number.float_value = value.get<double>();
        } else if (value.is_number_unsigned()) {
            // The kind is left at its initial value, which has to be unsigned_int for store to
            // look at unsigned_value. This test comes before is_number_integer, because that one
            // is true for unsigned numbers as well.
            number.unsigned_value = value.get<std::uint64_t>();
        } else if (value.is_number_integer()) {
            const auto signed_value = value.get<std::int64_t>();
            // A JSON value built from a signed C++ integer is stored as signed even when it is
            // positive. 5 is moved to the unsigned side here, so that fit_negative only gets
            // numbers below zero.
            if (signed_value >= 0) {
                number.unsigned_value = static_cast<std::uint64_t>(signed_value);
            } else {
                number.kind = JsonNumber::Kind::negative_int;
                number.signed_value = signed_value;
            }
        } else {
            return fail(detail::invalid_type(describe_found_value(value), expecting));
        }
        auto text = store(number, out);
        if (!text.empty()) return fail(text);
        return {};
    }
    static void write_compact(std::string& out, I value) {
        if constexpr (std::is_signed_v<I>)
            append_json_int(out, value);
        else
            append_json_uint(out, value);
    }
    static void write_pretty(std::string& out, I value, int) { write_compact(out, value); }
    static nlohmann::json to_value(I value) { return value; }
    static void write_value_text(std::string& out, I value) { write_compact(out, value); }

  private:
    // Stores the number when it fits; else the error text (without position).
    static std::string store(const JsonNumber& number, I& out) {
        std::optional<I> fitted;
        switch (number.kind) {
            case JsonNumber::Kind::floating:
                // A float is refused even when it is whole: 5.0 does not fill an integer member.
                return detail::invalid_type(describe_found_number(number), expecting);
            case JsonNumber::Kind::unsigned_int:
                fitted = detail::fit_unsigned<I>(number.unsigned_value);
                break;
            case JsonNumber::Kind::negative_int:
                fitted = detail::fit_negative<I>(number.signed_value);
                break;
        }
        // Nothing is written to the output unless the number fits, so a failed read leaves it as
        // it was.
        if (!fitted) return detail::invalid_value(describe_found_number(number), expecting);
        out = *fitted;
        return {};
    }
};

namespace detail {

// Reads null as `on_null`, anything else through the inner codec into `set`.
template <typename T, typename OnNull, typename OnValue>
Status read_nullable_text(JsonTextReader& reader, OnNull on_null, OnValue on_value) {
    const auto next = reader.peek_after_whitespace();
    // No other JSON value begins with n, so this letter settles it. It is taken first and the
    // remaining "ull" is checked, so "nul" is a syntax error.
    if (next && *next == 'n') {
        reader.eat();
        ORVANE_TRY_STATUS(reader.parse_ident("ull"));
        on_null();
        return {};
    }
    // A separate value is filled first, so a failed read does not touch the caller's member. At
    // the end of input the inner codec gives the error.
    T inner{};
    ORVANE_TRY_STATUS(Codec<T>::read_text(reader, inner));
    on_value(std::move(inner));
    return {};
}

// Same rule for parsed values: null never reaches the inner codec, so a plain T keeps refusing
// null while its nullable forms take it.
template <typename T, typename OnNull, typename OnValue>
Status read_nullable_value(const nlohmann::json& value, OnNull on_null, OnValue on_value) {
    if (value.is_null()) {
        on_null();
        return {};
    }
    T inner{};
    ORVANE_TRY_STATUS(Codec<T>::read_value(value, inner));
    on_value(std::move(inner));
    return {};
}

}  // namespace detail

// Takes over the expected type of the inner codec, so a wrong value for an optional int64_t says
// "expected i64" and does not mention null.
template <typename T>
struct Codec<std::optional<T>> {
    static constexpr std::string_view expecting = Codec<T>::expecting;

    static Status read_text(JsonTextReader& reader, std::optional<T>& out) {
        return detail::read_nullable_text<T>(
            reader, [&] { out.reset(); }, [&](T&& inner) { out = std::move(inner); });
    }
    static Status read_value(const nlohmann::json& value, std::optional<T>& out) {
        return detail::read_nullable_value<T>(
            value, [&] { out.reset(); }, [&](T&& inner) { out = std::move(inner); });
    }
    static void write_compact(std::string& out, const std::optional<T>& value) {
        if (value)
            Codec<T>::write_compact(out, *value);
        else
            out += "null";
    }
    static void write_pretty(std::string& out, const std::optional<T>& value, int level) {
        if (value)
            Codec<T>::write_pretty(out, *value, level);
        else
            out += "null";
    }
    static nlohmann::json to_value(const std::optional<T>& value) {
        if (value) return Codec<T>::to_value(*value);
        return nullptr;
    }
    static void write_value_text(std::string& out, const std::optional<T>& value) {
        if (value)
            Codec<T>::write_value_text(out, *value);
        else
            out += "null";
    }
};

// Keeps null apart from a value by two different states; the third, absent, is set by the record
// codec when the key is missing. There are only readers here, so a record with a Clearable member
// cannot be written through its codec.
template <typename T>
struct Codec<Clearable<T>> {
    static constexpr std::string_view expecting = Codec<T>::expecting;

    static Status read_text(JsonTextReader& reader, Clearable<T>& out) {
        return detail::read_nullable_text<T>(
            reader, [&] { out = Clearable<T>::cleared(); },
            [&](T&& inner) { out = Clearable<T>::set_to(std::move(inner)); });
    }
    static Status read_value(const nlohmann::json& value, Clearable<T>& out) {
        return detail::read_nullable_value<T>(
            value, [&] { out = Clearable<T>::cleared(); },
            [&](T&& inner) { out = Clearable<T>::set_to(std::move(inner)); });
    }
};

template <typename T>
struct Codec<std::vector<T>> {
    static constexpr std::string_view expecting = "a sequence";

    // The elements of an array whose "[" was taken, up to its closing "]" (left standing).
    static Status read_elements_text(JsonTextReader& reader, std::vector<T>& out) {
        // Collected apart from the output, so an error in a later element leaves the caller's list
        // unchanged.
        std::vector<T> elements;
        // Handed to has_next_element on every round, so the reader can tell the first element,
        // which has no comma before it, from the later ones.
        bool first = true;
        while (true) {
            ORVANE_TRY(more, reader.has_next_element(first));
            if (!more) break;
            T element{};
            ORVANE_TRY_STATUS(Codec<T>::read_text(reader, element));
            elements.push_back(std::move(element));
        }
        out = std::move(elements);
        return {};
    }
    static Status read_text(JsonTextReader& reader, std::vector<T>& out) {
        const auto next = reader.peek_after_whitespace();
        if (!next) return fail(reader.error_at_next("EOF while parsing a value"));
        if (*next != '[') return fail(detail::invalid_type_at(reader, expecting));
        // Entering a level can fail and ends the read. A success is paired with leave_level only
        // when the list is read to its end; after an error the reader is not rewound and should
        // not be used further.
        ORVANE_TRY_STATUS(reader.enter_level());
        reader.eat();
        ORVANE_TRY_STATUS(read_elements_text(reader, out));
        reader.eat();  // "]"
        reader.leave_level();
        return {};
    }
    // One bad element fails the whole list; its error text is passed on unchanged and does not
    // tell the index.
    static Status read_value(const nlohmann::json& value, std::vector<T>& out) {
        if (!value.is_array())
            return fail(detail::invalid_type(describe_found_value(value), expecting));
        std::vector<T> elements;
        elements.reserve(value.size());
        for (const auto& item : value) {
            T element{};
            ORVANE_TRY_STATUS(Codec<T>::read_value(item, element));
            elements.push_back(std::move(element));
        }
        out = std::move(elements);
        return {};
    }
    static void write_compact(std::string& out, const std::vector<T>& list) {
        write<false>(out, list, 0);
    }
    static void write_pretty(std::string& out, const std::vector<T>& list, int level) {
        write<true>(out, list, level);
    }
    static nlohmann::json to_value(const std::vector<T>& list) {
        // Started as an array on purpose: a default JSON value is null, and an empty list would
        // otherwise become null instead of [].
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : list) array.push_back(Codec<T>::to_value(element));
        return array;
    }
    // Not the same as write_compact: records inside the list put their keys in byte order here and
    // in declared order there.
    static void write_value_text(std::string& out, const std::vector<T>& list) {
        out.push_back('[');
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out.push_back(',');
            Codec<T>::write_value_text(out, list[i]);
        }
        out.push_back(']');
    }

  private:
    // The compact and the pretty form share one loop, so they cannot differ in content. An item
    // stands one level deeper than the list, and its own nested lines count from there.
    template <bool Pretty>
    static void write(std::string& out, const std::vector<T>& list, int level) {
        out.push_back('[');
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out.push_back(',');
            if constexpr (Pretty) {
                out.push_back('\n');
                detail::append_indent(out, level + 1);
                Codec<T>::write_pretty(out, list[i], level + 1);
            } else {
                Codec<T>::write_compact(out, list[i]);
            }
        }
        // An empty list stays "[]" on one line; the closing bracket moves to its own line only
        // when items were written.
        if (Pretty && !list.empty()) {
            out.push_back('\n');
            detail::append_indent(out, level);
        }
        out.push_back(']');
    }
};

// ---- Records ----

template <DescribedRecord R>
struct Codec<R> {
    using Spec = RecordSpec<R>;
    // Sizes the seen flags and gives the full array length, so both follow the table when a field
    // is added.
    static constexpr std::size_t field_count =
        std::tuple_size_v<std::remove_cvref_t<decltype(Spec::fields)>>;

    static std::string expecting_text() { return "struct " + std::string(Spec::name); }
    static std::string length_text() {
        return expecting_text() + " with " + std::to_string(field_count) +
               (field_count == 1 ? " element" : " elements");
    }

    // Calls `body(field)` for every field in declaration order.
    template <typename Body>
    static void for_each_field(Body&& body) {
        // The comma fold runs strictly left to right, which makes the order of the table the order
        // of the output and of the array elements.
        std::apply([&](const auto&... fields) { (body(fields), ...); }, Spec::fields);
    }
    // Calls `body(field)` for the field at `index`.
    template <typename Body>
    static void with_field(std::size_t index, Body&& body) {
        std::size_t i = 0;
        // The fold stops at the first match, so at most one field is visited. An index past the
        // table calls nothing and reports nothing; callers pass one that field_index has returned.
        std::apply(
            [&](const auto&... fields) { ((i++ == index ? (body(fields), true) : false) || ...); },
            Spec::fields);
    }

    // An exact, case-sensitive search through the table. Should a key stand twice in it, the first
    // entry wins.
    static std::optional<std::size_t> field_index(std::string_view key) {
        std::optional<std::size_t> found;
        std::size_t i = 0;
        for_each_field([&](const auto& field) {
            if (!found && field.key == key) found = i;
            ++i;
        });
        return found;
    }

    // After the members: the first absent required key fails; the others take their absence.
    static std::string finish_members(R& record, const std::array<bool, field_count>& seen) {
        std::string error;
        std::size_t i = 0;
        for_each_field([&](const auto& field) {
            // The index moves on before the early return, so the flags stay in step with the
            // fields after one is skipped.
            const bool was_seen = seen[i++];
            if (was_seen || !error.empty()) return;
            if (field.kind == field::Kind::required) {
                // Only the first gap is reported: a Subtask with neither title nor sortOrder says
                // "missing field `title`", whatever the order of the input.
                error = "missing field `" + std::string(field.key) + "`";
            } else {
                take_absence(record, field);
            }
        });
        return error;
    }

    template <typename F>
    static void take_absence(R& record, const F& field) {
        using M = typename F::Member;
        if (field.kind != field::Kind::defaulted) {
            // Reset explicitly, so an initializer on an optional or clearable member has no
            // effect: an absent key gives none or the absent state.
            record.*field.member = M{};
        } else if (field.make_default != nullptr) {
            record.*field.member = field.make_default();
        } else {
            // Built once and then only copied from, so the default is exactly what a new record
            // holds in that member.
            static const R initialised{};
            record.*field.member = initialised.*field.member;
        }
    }

    // ---- From JSON text ----

    static Status read_text(JsonTextReader& reader, R& out) {
        const auto next = reader.peek_after_whitespace();
        if (!next) return fail(reader.error_at_next("EOF while parsing a value"));
        if (*next != '{' && *next != '[')
            return fail(detail::invalid_type_at(reader, expecting_text()));
        ORVANE_TRY_STATUS(reader.enter_level());
        reader.eat();
        // Everything goes into a local record, and the output changes only when the closing
        // character has been read.
        R record{};
        ORVANE_TRY_STATUS(*next == '{' ? read_members_text(reader, record)
                                       : read_elements_text(reader, record));
        reader.leave_level();
        out = std::move(record);
        return {};
    }

    // The members of an object whose "{" was taken, and its closing "}".
    static Status read_members_text(JsonTextReader& reader, R& record) {
        std::array<bool, field_count> seen{};
        bool first = true;
        while (true) {
            ORVANE_TRY(key, reader.next_key(first));
            if (!key) break;
            const auto index = field_index(*key);
            // Checked before the value is read. A repeated undeclared key is not noticed, because
            // only fields of the table have a flag.
            if (index && seen[*index]) {
                return fail(reader.record_error('}', "duplicate field `" + *key + "`"));
            }
            ORVANE_TRY_STATUS(reader.expect_colon());
            if (!index) {
                // An undeclared key is passed over, but its value still has to be read past to
                // find the next key; a failure there ends the read.
                ORVANE_TRY_STATUS(reader.skip_value());
                continue;
            }
            Status read;
            // The field types differ, so the choice by index is made through a generic lambda,
            // which picks the codec of the member at compile time.
            with_field(*index, [&](const auto& field) {
                using M = typename std::remove_cvref_t<decltype(field)>::Member;
                read = Codec<M>::read_text(reader, record.*field.member);
            });
            if (!read) return read;
            seen[*index] = true;
        }
        // The closing brace has not been taken yet at this point; it is eaten only after the
        // absent fields are settled.
        if (auto error = finish_members(record, seen); !error.empty()) {
            return fail(reader.record_error('}', error));
        }
        reader.eat();  // "}"
        return {};
    }

    // The elements of an array whose "[" was taken, and its closing "]".
    static Status read_elements_text(JsonTextReader& reader, R& record) {
        bool first = true;
        // An empty text means no error so far, and the later fields are skipped once it is set.
        // Codecs must therefore never fail with an empty text.
        std::string error;
        std::size_t index = 0;
        for_each_field([&](const auto& field) {
            if (!error.empty()) return;
            const std::size_t i = index++;
            // Asked once for each field, also after the array has ended, since every remaining
            // field has to fall back or fail by itself. It must go on answering no at the closing
            // bracket.
            auto more = reader.has_next_element(first);
            if (!more) {
                error = more.error();
                return;
            }
            using M = typename std::remove_cvref_t<decltype(field)>::Member;
            if (*more) {
                if (auto ok = Codec<M>::read_text(reader, record.*field.member); !ok)
                    error = ok.error();
            } else if (field.falls_back_in_array()) {
                take_absence(record, field);
            } else {
                // The number is the index of the field that found nothing, which can be above the
                // real length when tails before it fell back.
                error = reader.record_error(
                    ']', "invalid length " + std::to_string(i) + ", expected " + length_text());
            }
        });
        if (!error.empty()) return fail(error);
        // Elements beyond the last field are not read by the loop; what stands after it is left to
        // this call to judge.
        return reader.end_record_array();
    }

    // ---- From a parsed value ----

    static Status read_value(const nlohmann::json& value, R& out) {
        if (value.is_object()) return read_object_value(value, out);
        if (value.is_array()) return read_array_value(value, out);
        return fail(detail::invalid_type(describe_found_value(value), expecting_text()));
    }

    // Members in the byte order of their keys; undeclared keys are not looked at.
    static Status read_object_value(const nlohmann::json& object, R& out) {
        R record{};
        std::array<bool, field_count> seen{};
        // A parsed object holds each key once, so there is no duplicate check as in the text
        // reader. With several bad members, the error is that of the first key in byte order.
        for (const auto& [key, member] : object.items()) {
            const auto index = field_index(key);
            if (!index) continue;
            Status read;
            with_field(*index, [&](const auto& field) {
                using M = typename std::remove_cvref_t<decltype(field)>::Member;
                read = Codec<M>::read_value(member, record.*field.member);
            });
            if (!read) return read;
            seen[*index] = true;
        }
        if (auto error = finish_members(record, seen); !error.empty()) return fail(error);
        out = std::move(record);
        return {};
    }

    // Follows the rules of the text form on an array already in memory. Too few elements are found
    // inside the loop and too many only after it, so an error in an element comes before the
    // complaint about length.
    static Status read_array_value(const nlohmann::json& array, R& out) {
        R record{};
        std::string error;
        std::size_t index = 0;
        for_each_field([&](const auto& field) {
            if (!error.empty()) return;
            const std::size_t i = index++;
            using M = typename std::remove_cvref_t<decltype(field)>::Member;
            if (i < array.size()) {
                if (auto ok = Codec<M>::read_value(array[i], record.*field.member); !ok)
                    error = ok.error();
            } else if (field.falls_back_in_array()) {
                take_absence(record, field);
            } else {
                error = "invalid length " + std::to_string(i) + ", expected " + length_text();
            }
        });
        if (!error.empty()) return fail(error);
        // Six elements for the five fields of ReminderPopupAction give "invalid length 6, expected
        // fewer elements in array"; here the number is the real length.
        if (array.size() > field_count) {
            return fail("invalid length " + std::to_string(array.size()) +
                        ", expected fewer elements in array");
        }
        out = std::move(record);
        return {};
    }

    // ---- Writers ----

    static void write_compact(std::string& out, const R& record) { write<false>(out, record, 0); }
    static void write_pretty(std::string& out, const R& record, int level) {
        write<true>(out, record, level);
    }

    // The declared order is lost here, since the JSON object sorts its keys by itself.
    static nlohmann::json to_value(const R& record) {
        nlohmann::json object = nlohmann::json::object();
        for_each_field([&](const auto& field) {
            using M = typename std::remove_cvref_t<decltype(field)>::Member;
            object[std::string(field.key)] = Codec<M>::to_value(record.*field.member);
        });
        return object;
    }

    // The value form written out compactly without building it: the same bytes as
    // `write_json_compact(to_value(record))`, keys in byte order.
    static void write_value_text(std::string& out, const R& record) {
        write_value_fields(out, record, std::make_index_sequence<field_count>{});
    }

  private:
    // The field numbers in the byte order of their keys, which is how a parsed value keeps them.
    static constexpr std::array<std::size_t, field_count> key_byte_order = [] {
        // Worked out at compile time. For AiSquadList the declared keys are sessions,
        // filteredShortChatCount and totalTracked; the insertion sort swaps the first two and
        // leaves the third, giving 1, 0, 2.
        std::array<std::string_view, field_count> keys{};
        std::size_t next = 0;
        std::apply([&](const auto&... fields) { ((keys[next++] = fields.key), ...); },
                   Spec::fields);
        std::array<std::size_t, field_count> order{};
        for (std::size_t i = 0; i < field_count; ++i) order[i] = i;
        for (std::size_t i = 1; i < field_count; ++i) {
            for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) {
                std::swap(order[j], order[j - 1]);
            }
        }
        return order;
    }();

    // The places come as a pack because std::get needs a constant index; a loop variable could not
    // select the field.
    template <std::size_t... Places>
    static void write_value_fields(std::string& out, const R& record,
                                   std::index_sequence<Places...>) {
        out.push_back('{');
        (write_value_member<Places>(out, record), ...);
        out.push_back('}');
    }

    template <std::size_t Place>
    static void write_value_member(std::string& out, const R& record) {
        const auto& field = std::get<key_byte_order[Place]>(Spec::fields);
        using M = typename std::remove_cvref_t<decltype(field)>::Member;
        // The comma depends on the sorted place, not on the declared position of the field.
        if constexpr (Place > 0) out.push_back(',');
        append_json_string(out, field.key);
        out.push_back(':');
        // Stays in the value form for nested members too, so records at every depth have sorted
        // keys.
        Codec<M>::write_value_text(out, record.*field.member);
    }

    // Every field is written, with none as null, so the set of keys does not depend on the data.
    // The level is that of the closing brace; members stand one deeper.
    template <bool Pretty>
    static void write(std::string& out, const R& record, int level) {
        out.push_back('{');
        bool first = true;
        for_each_field([&](const auto& field) {
            using M = typename std::remove_cvref_t<decltype(field)>::Member;
            if (!first) out.push_back(',');
            first = false;
            if constexpr (Pretty) {
                out.push_back('\n');
                detail::append_indent(out, level + 1);
            }
            append_json_string(out, field.key);
            if constexpr (Pretty) {
                out += ": ";
                Codec<M>::write_pretty(out, record.*field.member, level + 1);
            } else {
                out.push_back(':');
                Codec<M>::write_compact(out, record.*field.member);
            }
        });
        // A record with no fields stays "{}" on one line, as an empty list does.
        if (Pretty && !first) {
            out.push_back('\n');
            detail::append_indent(out, level);
        }
        out.push_back('}');
    }
};

// ---- Entry points ----

// One whole JSON document holding a T (a record or a list), nothing but whitespace after it.
template <typename T>
Result<T> read_json_document(std::string_view text) {
    JsonTextReader reader(text);
    T value{};
    ORVANE_TRY_STATUS(Codec<T>::read_text(reader, value));
    // Without this check a document followed by other text would be accepted with the rest
    // ignored.
    ORVANE_TRY_STATUS(reader.finish());
    return value;
}

// Errors have no position here, unlike those of read_json_document, as a parsed value no longer
// knows its text.
template <typename T>
Result<T> read_json_value(const nlohmann::json& value) {
    T out{};
    ORVANE_TRY_STATUS(Codec<T>::read_value(value, out));
    return out;
}

template <typename T>
std::string to_compact_json(const T& value) {
    std::string out;
    // Only a starting capacity to save early reallocations; longer texts grow past it.
    out.reserve(128);
    Codec<T>::write_compact(out, value);
    return out;
}

// The value form of a record or list written out as compact text, keys in byte order.
template <typename T>
void append_value_text(std::string& out, const T& value) {
    Codec<T>::write_value_text(out, value);
}

// Starts at level 0, so the outer brackets are not indented, and no line break is added after the
// last one.
template <typename T>
std::string to_pretty_json(const T& value) {
    std::string out;
    out.reserve(128);
    Codec<T>::write_pretty(out, value, 0);
    return out;
}

// Gives the same index that the array form uses for this field, or none for an undeclared key.
template <DescribedRecord R>
std::optional<std::size_t> record_field_index(std::string_view key) {
    return Codec<R>::field_index(key);
}

// The record's keys in their declared order.
template <DescribedRecord R>
std::vector<std::string_view> record_keys() {
    // The views point at the key texts of the static table, so they stay valid after the vector is
    // gone.
    std::vector<std::string_view> keys;
    std::apply([&](const auto&... fields) { (keys.push_back(fields.key), ...); },
               RecordSpec<R>::fields);
    return keys;
}

}  // namespace orvane
