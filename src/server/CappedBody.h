#pragma once
// Request body type for the HTTP parser: grows only by what actually arrived (a declared length
// reserves nothing), stops at the per-request limit, and draws every byte from a budget shared by
// all connections, so the bodies held in memory at once stay bounded too.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

namespace server {

class BodyBudget {
 public:
  explicit BodyBudget(std::size_t limit) : limit_(limit) {}
  bool Take(std::size_t n) {
    std::size_t held = held_.load(std::memory_order_relaxed);
    do {
      if (n > limit_ - held) return false;
    } while (!held_.compare_exchange_weak(held, held + n, std::memory_order_relaxed));
    return true;
  }
  void Give(std::size_t n) { held_.fetch_sub(n, std::memory_order_relaxed); }
  std::size_t Held() const { return held_.load(std::memory_order_relaxed); }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> held_{0};
};

struct CappedBody {
  class value_type {
   public:
    value_type() = default;
    value_type(BodyBudget* budget, std::size_t limit) : budget_(budget), limit_(limit) {}
    value_type(value_type&& o) noexcept
        : text_(std::move(o.text_)), budget_(o.budget_), limit_(o.limit_), taken_(o.taken_) {
      o.taken_ = 0;
    }
    value_type& operator=(value_type&& o) noexcept {
      if (this != &o) {
        Release();
        text_ = std::move(o.text_);
        budget_ = o.budget_;
        limit_ = o.limit_;
        taken_ = o.taken_;
        o.taken_ = 0;
      }
      return *this;
    }
    ~value_type() { Release(); }

    void Limit(BodyBudget* budget, std::size_t limit) {
      budget_ = budget;
      limit_ = limit;
    }
    const std::string& Text() const { return text_; }
    // Frees the bytes (and their share of the budget) once the body is no longer needed.
    void Release() {
      if (budget_ && taken_) budget_->Give(taken_);
      taken_ = 0;
      std::string().swap(text_);
    }

   private:
    friend struct CappedBody;
    std::string text_;
    BodyBudget* budget_ = nullptr;
    std::size_t limit_ = 0;
    std::size_t taken_ = 0;
  };

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& ec) {
      ec = {};
      if (length && *length > body_.limit_) ec = boost::beast::http::error::body_limit;
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, boost::system::error_code& ec) {
      const std::size_t n = boost::asio::buffer_size(buffers);
      if (n > body_.limit_ - body_.text_.size()) {
        ec = boost::beast::http::error::body_limit;
        return 0;
      }
      if (body_.budget_ && !body_.budget_->Take(n)) {
        ec = boost::asio::error::no_buffer_space;
        return 0;
      }
      body_.taken_ += n;
      for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
           ++it) {
        const boost::asio::const_buffer b = *it;
        body_.text_.append(static_cast<const char*>(b.data()), b.size());
      }
      ec = {};
      return n;
    }

    void finish(boost::system::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

}  // namespace server
