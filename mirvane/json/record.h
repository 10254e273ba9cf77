// The record framework: a record's member table and its reader and writer.
// Include this only in the .cpp file that defines a record; headers include json.h.
//
// A record is declared once. In the header, next to the struct:
//
//   namespace mirvane::example {
//   enum class Action { Allow, Disallow };
//   MIRVANE_JSON_ENUM(Action, "allow", "disallow")
//
//   struct Inner { std::string id; };
//   MIRVANE_JSON_RECORD(Inner)
//
//   struct Sample {
//     std::string name;                                       // required string
//     std::optional<std::string> note;                        // optional, left out when absent
//     std::optional<std::string> path;                        // optional, written as null when absent
//     bool enabled = false;                                   // defaulted bool
//     std::vector<std::string> tags;                          // list
//     std::unordered_map<std::string, std::int64_t> sizes;    // map (hash map, order unspecified)
//     Action action = Action::Allow;                          // enumeration
//     Inner inner;                                            // nested record
//     std::uint64_t total = 0;                                // with a second key
//   };
//   MIRVANE_JSON_RECORD(Sample)
//   }
//
// and in one .cpp file, with the member table in declaration order:
//
//   #include "mirvane/json/record.h"
//   namespace mirvane::example {
//   MIRVANE_JSON_RECORD_DEFINE(Inner, "Inner", required("id", &Inner::id))
//   MIRVANE_JSON_RECORD_DEFINE(Sample, "Sample",
//       required("name", &Sample::name),
//       optional("note", &Sample::note),
//       optional("path", &Sample::path, write_null),
//       defaulted("enabled", &Sample::enabled, true),
//       required("tags", &Sample::tags),
//       required("sizes", &Sample::sizes),
//       required("action", &Sample::action),
//       required("inner", &Sample::inner),
//       required("total", &Sample::total).alias("totalSize"))
//   }
//
// Then: parse_json<Sample>(bytes), parse_json_text<Sample>(text), from_value<Sample>(value),
// write_json(sample), write_json_pretty(sample). Records are read from the object form (keys
// in any order, unknown keys skipped, duplicates refused) or the array form (members in
// declaration order) and always written compactly in the object form.
//
// A member of a custom kind needs only that kind's json_read/json_write overloads (kinds.h);
// for example a value that is a string or a list of strings:
//
//   bool as_text(TreeReader& t, const Value& v, Text& out) { return json_read(t, v, out.one); }
//   bool as_list(TreeReader& t, const Value& v, Text& out) { return json_read(t, v, out.many); }
//   bool json_read(Reader& r, Text& out) { return read_untagged(r, out, "Text", as_text, as_list); }
//   bool json_read(TreeReader& r, const Value& v, Text& out) {
//     return read_untagged(r, v, out, "Text", as_text, as_list);
//   }
//   void json_write(Writer& w, const Text& v) { ... }
//
// A single member can also use its own codec: required("key", &T::m).with<MyCodec>().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "mirvane/json/json.h"

namespace mirvane::json {

enum class Presence : std::uint8_t {
  Required,   // must be given
  Optional,   // may be absent; null also gives absent
  Defaulted,  // a missing key gives the default; null is read by the kind (and so refused)
};

// Reads and writes a member through its kind's json_read / json_write overloads. A member may
// use another codec (.with<C>()), a type with the same three static functions.
struct DefaultCodec {
  template <class M>
  static bool read(Reader& r, M& m) {
    return json_read(r, m);
  }
  template <class M>
  static bool read(TreeReader& r, const Value& v, M& m) {
    return json_read(r, v, m);
  }
  template <class M>
  static void write(Writer& w, const M& m) {
    json_write(w, m);
  }
};

template <class R, class M, class Codec = DefaultCodec>
struct Field {
  using Record = R;
  using Member = M;
  std::string_view key;
  std::string_view second_key;  // empty: none
  M R::*member;
  Presence presence;
  WriteAbsent absent;  // optional members only
  M default_value;     // defaulted members only

  // Accepts a second key for the same member (a repeat of either is a duplicate).
  Field alias(std::string_view k) const {
    Field f = *this;
    f.second_key = k;
    return f;
  }
  // Reads and writes this member through codec C instead of its kind.
  template <class C>
  Field<R, M, C> with() const {
    return Field<R, M, C>{key, second_key, member, presence, absent, default_value};
  }
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Member table entries; used unqualified inside MIRVANE_JSON_RECORD_DEFINE.
namespace fields {
inline constexpr WriteAbsent write_null = WriteAbsent::Null;
inline constexpr WriteAbsent skip_absent = WriteAbsent::Skip;

template <class R, class M>
Field<R, M> required(std::string_view key, M R::*member) {
  return Field<R, M>{key, {}, member, Presence::Required, WriteAbsent::Skip, M{}};
}
// An optional member (std::optional): absent when the key is missing or null. Written: left out
// when absent (default) or, with write_null, as null.
template <class R, class M>
Field<R, M> optional(std::string_view key, M R::*member, WriteAbsent absent = WriteAbsent::Skip) {
  static_assert(IsOptional<M>::value, "optional members are std::optional");
  return Field<R, M>{key, {}, member, Presence::Optional, absent, M{}};
}
// A defaulted member: a missing key gives `def`.
template <class R, class M, class D = M>
Field<R, M> defaulted(std::string_view key, M R::*member, D&& def = M{}) {
  return Field<R, M>{key, {}, member, Presence::Defaulted, WriteAbsent::Skip,
                     M(std::forward<D>(def))};
}
}  // namespace fields

// The shape of a record, without its types: used by the shared reading loops.
struct RecordShape {
  std::string_view name;
  std::string expected;  // "struct Name"
  std::vector<std::string_view> keys;
  std::vector<std::string_view> second_keys;
  std::vector<Presence> presence;

  std::size_t size() const { return keys.size(); }
  // Member index of a key (main or second), or size() when it names no member.
  std::size_t index_of(std::string_view key) const;
};

// The shared loops. `member` reads member i; `seen` gets bit i for each member given.
// The object form refuses duplicates and reports the first missing required member; the array
// form reads members in order (defaulted ones may be cut off). Defaults and absent optionals
// are applied by the caller for the members not in `seen`.
using ReadMember = bool (*)(Reader&, std::size_t, void*);
using ReadTreeMember = bool (*)(TreeReader&, std::size_t, const Value&, void*);
bool read_record(Reader& r, const RecordShape& shape, void* ctx, ReadMember member,
                 std::uint64_t& seen);
bool read_record(TreeReader& r, const Value& v, const RecordShape& shape, void* ctx,
                 ReadTreeMember member, std::uint64_t& seen);

template <class R, class... F>
class RecordDef {
  static_assert(sizeof...(F) <= 64, "a record has at most 64 members");

 public:
  RecordDef(std::string_view name, F... f) : fields_(std::move(f)...) {
    shape_.name = name;
    shape_.expected = "struct " + std::string(name);
    std::apply(
        [&](const auto&... fld) {
          (shape_.keys.push_back(fld.key), ...);
          (shape_.second_keys.push_back(fld.second_key), ...);
          (shape_.presence.push_back(fld.presence), ...);
        },
        fields_);
  }

  const RecordShape& shape() const { return shape_; }

  bool read(Reader& r, R& out) const {
    Ctx ctx{this, &out};
    std::uint64_t seen = 0;
    if (!read_record(r, shape_, &ctx, &read_member, seen)) return false;
    fill_unseen(out, seen);
    return true;
  }

  bool read(TreeReader& r, const Value& v, R& out) const {
    Ctx ctx{this, &out};
    std::uint64_t seen = 0;
    if (!read_record(r, v, shape_, &ctx, &read_tree_member, seen)) return false;
    fill_unseen(out, seen);
    return true;
  }

  void write(Writer& w, const R& v) const {
    w.begin_object();
    std::apply([&](const auto&... fld) { (write_one(w, v, fld), ...); }, fields_);
    w.end_object();
  }

 private:
  struct Ctx {
    const RecordDef* def;
    R* out;
  };
  static constexpr auto kIndices = std::index_sequence_for<F...>{};

  template <class Fn, std::size_t... I>
  bool visit(std::size_t i, Fn&& fn, std::index_sequence<I...>) const {
    bool ok = false;
    (void)((i == I ? (ok = fn(std::get<I>(fields_)), true) : false) || ...);
    return ok;
  }

  // Reads member i of the record in `c` through its codec, from `source` (a Reader, or a
  // TreeReader and the member's Value).
  template <class... Source>
  static bool read_member_from(std::size_t i, void* c, Source&... source) {
    auto* ctx = static_cast<Ctx*>(c);
    return ctx->def->visit(
        i,
        [&](const auto& fld) {
          using Fld = std::decay_t<decltype(fld)>;
          return codec_of<Fld>::read(source..., ctx->out->*fld.member);
        },
        kIndices);
  }
  static bool read_member(Reader& r, std::size_t i, void* c) { return read_member_from(i, c, r); }
  static bool read_tree_member(TreeReader& r, std::size_t i, const Value& v, void* c) {
    return read_member_from(i, c, r, v);
  }

  template <class Fld>
  struct codec_of;
  template <class RR, class M, class C>
  struct codec_of<Field<RR, M, C>> : C {};

  void fill_unseen(R& out, std::uint64_t seen) const {
    std::size_t i = 0;
    std::apply(
        [&](const auto&... fld) {
          (
              [&] {
                if (!(seen & (std::uint64_t{1} << i))) {
                  if (fld.presence == Presence::Defaulted) {
                    out.*fld.member = fld.default_value;
                  } else if (fld.presence == Presence::Optional) {
                    out.*fld.member = {};
                  }
                }
                ++i;
              }(),
              ...);
        },
        fields_);
  }

  template <class Fld>
  static void write_one(Writer& w, const R& v, const Fld& fld) {
    const auto& m = v.*fld.member;
    if constexpr (IsOptional<typename Fld::Member>::value) {
      if (fld.presence == Presence::Optional && !m && fld.absent == WriteAbsent::Skip) return;
    }
    w.key(fld.key);
    codec_of<Fld>::write(w, m);
  }

  std::tuple<F...> fields_;
  RecordShape shape_;
};

template <class R, class... F>
RecordDef<R, F...> record(std::string_view name, F... f) {
  return RecordDef<R, F...>(name, std::move(f)...);
}

}  // namespace mirvane::json

// Defines the overloads declared by MIRVANE_JSON_RECORD(T). Use in T's namespace, in one .cpp
// file; the members follow in declaration order as required(...), optional(...) and
// defaulted(...) entries (see json.h).
#define MIRVANE_JSON_RECORD_DEFINE(T, NAME, ...)                                            \
  [[maybe_unused]] static const auto& mirvane_json_record_of(const T*) {                    \
    using namespace ::mirvane::json::fields;                                                \
    static const auto rec = ::mirvane::json::record<T>(NAME, __VA_ARGS__);                  \
    return rec;                                                                             \
  }                                                                                         \
  bool json_read(::mirvane::json::Reader& r, T& out) {                                      \
    return mirvane_json_record_of(static_cast<const T*>(nullptr)).read(r, out);             \
  }                                                                                         \
  bool json_read(::mirvane::json::TreeReader& r, const ::mirvane::json::Value& v, T& out) { \
    return mirvane_json_record_of(static_cast<const T*>(nullptr)).read(r, v, out);          \
  }                                                                                         \
  void json_write(::mirvane::json::Writer& w, const T& v) {                                 \
    mirvane_json_record_of(static_cast<const T*>(nullptr)).write(w, v);                     \
  }
