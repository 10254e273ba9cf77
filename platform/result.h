// Result<T, E>: the one success-or-error type of the code base (C++20 has no std::expected).
//
// Steps that may fail chain without an "if failed, return" line each:
//   read_file(path)
//       .and_then(parse_settings)                                // T -> Result<U, E>
//       .transform([](Settings s) { return s.root; })            // T -> U
//       .transform_error([](IoError e) { return text_of(e); });  // E -> G
// and_then and transform run only on success, transform_error only on failure; the other side
// is carried through unchanged. Result<void, E> chains the same way with steps that take no
// value, and a transform step that returns nothing gives Result<void, E>.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ostrel {

template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<std::decay_t<E>> fail(E&& e) {
  return {std::forward<E>(e)};
}

template <class T, class E = std::string>
class Result;

namespace result_detail {

template <class R>
struct IsResult : std::false_type {};
template <class T, class E>
struct IsResult<Result<T, E>> : std::true_type {};

template <class R>
using ValueOf = typename std::remove_cvref_t<R>::value_type;
template <class R>
using ErrorOf = typename std::remove_cvref_t<R>::error_type;

// Calls f with the value of the successful result r (with nothing for Result<void, E>), passing
// the value as r is passed: moved from an rvalue, by reference from an lvalue.
template <class R, class F>
decltype(auto) with_value(R&& r, F&& f) {
  if constexpr (std::is_void_v<ValueOf<R>>) {
    return std::invoke(std::forward<F>(f));
  } else {
    return std::invoke(std::forward<F>(f), std::forward<R>(r).value());
  }
}

template <class R, class F>
auto and_then(R&& r, F&& f) {
  using Next = std::remove_cvref_t<decltype(with_value(std::forward<R>(r), std::forward<F>(f)))>;
  static_assert(IsResult<Next>::value && std::is_same_v<ErrorOf<Next>, ErrorOf<R>>,
                "an and_then step returns a Result with the same error type");
  if (!r.ok()) return Next(fail(std::forward<R>(r).error()));
  return with_value(std::forward<R>(r), std::forward<F>(f));
}

template <class R, class F>
auto transform(R&& r, F&& f) {
  using U = std::remove_cvref_t<decltype(with_value(std::forward<R>(r), std::forward<F>(f)))>;
  using Next = Result<U, ErrorOf<R>>;
  if (!r.ok()) return Next(fail(std::forward<R>(r).error()));
  if constexpr (std::is_void_v<U>) {
    with_value(std::forward<R>(r), std::forward<F>(f));
    return Next();
  } else {
    return Next(with_value(std::forward<R>(r), std::forward<F>(f)));
  }
}

template <class R, class F>
auto transform_error(R&& r, F&& f) {
  using G = std::remove_cvref_t<std::invoke_result_t<F, decltype(std::forward<R>(r).error())>>;
  using Next = Result<ValueOf<R>, G>;
  if (!r.ok()) return Next(fail(std::invoke(std::forward<F>(f), std::forward<R>(r).error())));
  if constexpr (std::is_void_v<ValueOf<R>>) {
    return Next();
  } else {
    return Next(std::forward<R>(r).value());
  }
}

// The chaining members of Result<T, E> and Result<void, E>, in lvalue, const and rvalue forms.
template <class Self>
class Chain {
 public:
  // f(value) -> Result<U, E>, called on success; a failure is passed on.
  template <class F>
  auto and_then(F&& f) & { return result_detail::and_then(self(), std::forward<F>(f)); }
  template <class F>
  auto and_then(F&& f) const& { return result_detail::and_then(self(), std::forward<F>(f)); }
  template <class F>
  auto and_then(F&& f) && { return result_detail::and_then(moved(), std::forward<F>(f)); }

  // f(value) -> U, called on success: Result<U, E>.
  template <class F>
  auto transform(F&& f) & { return result_detail::transform(self(), std::forward<F>(f)); }
  template <class F>
  auto transform(F&& f) const& { return result_detail::transform(self(), std::forward<F>(f)); }
  template <class F>
  auto transform(F&& f) && { return result_detail::transform(moved(), std::forward<F>(f)); }

  // f(error) -> G, called on failure: Result<T, G>.
  template <class F>
  auto transform_error(F&& f) & {
    return result_detail::transform_error(self(), std::forward<F>(f));
  }
  template <class F>
  auto transform_error(F&& f) const& {
    return result_detail::transform_error(self(), std::forward<F>(f));
  }
  template <class F>
  auto transform_error(F&& f) && {
    return result_detail::transform_error(moved(), std::forward<F>(f));
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  const Self& self() const { return static_cast<const Self&>(*this); }
  Self&& moved() { return static_cast<Self&&>(*this); }
};

}  // namespace result_detail

template <class T, class E>
class [[nodiscard]] Result : public result_detail::Chain<Result<T, E>> {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& v) : v_(std::in_place_index<0>, v) {}
  Result(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  template <class G>
  Result(Unexpected<G> u) : v_(std::in_place_index<1>, std::move(u.error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> : public result_detail::Chain<Result<void, E>> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  template <class G>
  Result(Unexpected<G> u) : err_(std::move(u.error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  E& error() & { return err_; }
  const E& error() const& { return err_; }
  E&& error() && { return std::move(err_); }

 private:
  E err_{};
  bool failed_ = false;
};

}  // namespace ostrel
