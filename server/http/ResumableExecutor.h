#pragma once

#include <boost/asio/execution.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/require.hpp>
#include <type_traits>
#include <utility>

namespace qf::server {

// Where a worker thread that has just finished a connection's request may go on with that connection itself.
class ResumeHere {
public:
    ResumeHere() { Open() = true; }
    ~ResumeHere() { Open() = false; }
    ResumeHere(const ResumeHere&) = delete;
    ResumeHere& operator=(const ResumeHere&) = delete;

    // Answers whether the calling thread is inside a scope, and closes it: only one piece of work runs at once.
    static bool Take() {
        bool open = Open();
        Open() = false;
        return open;
    }

private:
    static bool& Open() {
        static thread_local bool open = false;
        return open;
    }
};

// The executor under a connection's strand: the socket threads' executor, except that inside a ResumeHere
// scope it runs the strand's next step in the calling thread. A worker that finishes a request thus
// resumes its connection (the strand still serialises it) instead of waking a socket thread to do so.
template <class Inner>
class ResumableExecutor {
public:
    explicit ResumableExecutor(const Inner& inner) noexcept : inner_(inner) {}

    template <class Function>
    void execute(Function&& function) const {
        if (boost::asio::query(inner_, boost::asio::execution::blocking) != boost::asio::execution::blocking.never &&
            ResumeHere::Take()) {
            std::decay_t<Function> local(std::forward<Function>(function));
            local();
            return;
        }
        inner_.execute(std::forward<Function>(function));
    }

    template <class Property>
        requires boost::asio::can_query<const Inner&, Property>::value
    decltype(auto) query(const Property& property) const {
        return boost::asio::query(inner_, property);
    }

    template <class Property>
        requires boost::asio::can_require<const Inner&, Property>::value
    auto require(const Property& property) const {
        using Required = std::decay_t<decltype(boost::asio::require(inner_, property))>;
        return ResumableExecutor<Required>(boost::asio::require(inner_, property));
    }

    template <class Property>
        requires boost::asio::can_prefer<const Inner&, Property>::value
    auto prefer(const Property& property) const {
        using Preferred = std::decay_t<decltype(boost::asio::prefer(inner_, property))>;
        return ResumableExecutor<Preferred>(boost::asio::prefer(inner_, property));
    }

    friend bool operator==(const ResumableExecutor& a, const ResumableExecutor& b) noexcept {
        return a.inner_ == b.inner_;
    }
    friend bool operator!=(const ResumableExecutor& a, const ResumableExecutor& b) noexcept {
        return !(a.inner_ == b.inner_);
    }

private:
    Inner inner_;
};

}  // namespace qf::server
