#include "platform/office/libreoffice/uno_office.h"

#include <chrono>

namespace edorix::platform::office {
namespace {

// A kept office about to serve again answers a trivial call at once, or it has hung.
constexpr auto kReuseAnswer = std::chrono::milliseconds(1000);

}  // namespace

OfficePool::OfficePool(OfficeSettings settings)
    : m_settings(std::move(settings)), m_watchdog(std::make_shared<Watchdog>()) {}

OfficePool::~OfficePool() {
  if (m_handed.expired()) endKept();
}

void OfficePool::Release::operator()(OfficeInstance*) {
  // Weak references keep this deleter as long as they live; the office must not wait for them.
  const auto last = std::move(office);
  if (const auto owner = pool.lock()) owner->becameIdle(last.get());
}

std::shared_ptr<OfficeInstance> OfficePool::hand(const std::shared_ptr<OfficeInstance>& office) {
  std::shared_ptr<OfficeInstance> handed(office.get(), Release{office, weak_from_this()});
  m_handed = handed;
  return handed;
}

Result<std::shared_ptr<OfficeInstance>> OfficePool::hiddenOffice() {
  if (auto handed = m_handed.lock(); handed && handed->alive()) {
    if (!handed->dueForReplacement()) return {{}, handed};
    // Between two documents: its holders find it ended and come back for the new one.
    handed->quit("it was replaced by a fresh office");
  }
  if (m_handed.expired() && m_hidden) {
    // Kept idle: it serves again unless its idle time ran out (whether or not the watchdog
    // has ended it yet), it ended by itself, or it no longer answers.
    const bool ended = m_idleEnd && m_watchdog->disarm(*m_idleEnd);
    m_idleEnd.reset();
    if (ended || std::chrono::steady_clock::now() >= m_idleUntil)
      m_hidden->end("it was idle for too long");
    if (m_hidden->alive() && m_hidden->dueForReplacement())
      m_hidden->quit("it was replaced by a fresh office");
    if (m_hidden->alive() && m_hidden->answers(kReuseAnswer)) return {{}, hand(m_hidden)};
  }
  // What its holders still have of an office that ended goes with them.
  m_hidden.reset();
  if (!m_sweptLeftovers) {
    // What the offices of a program that was killed left behind.
    removeStaleOfficeSockets();
    HiddenProfile::sweepFreeSlots(m_settings.profileRoot);
    m_sweptLeftovers = true;
  }
  auto started = OfficeInstance::startHidden(m_settings, m_watchdog, &m_jail);
  if (started.ok()) {
    m_hidden = std::move(started.value);
    started.value = hand(m_hidden);
  }
  return started;
}

void OfficePool::becameIdle(const OfficeInstance* office) {
  if (office != m_hidden.get()) return;  // one that ended and was replaced
  if (m_settings.keepIdleFor <= std::chrono::milliseconds(0) || !m_hidden->alive()) {
    m_hidden.reset();
    return;
  }
  // Once its time is up it ends on the watchdog's thread, reaped and its sockets gone; its
  // link, private folders and profile slot go at the pool's next call.
  m_idleUntil = std::chrono::steady_clock::now() + m_settings.keepIdleFor;
  m_idleEnd = m_watchdog->arm(m_settings.keepIdleFor, m_hidden->idleEnder());
}

void OfficePool::releaseIdleOffice() {
  if (m_handed.expired()) endKept();
}

void OfficePool::endKept() {
  if (!m_hidden) return;
  if (m_idleEnd && m_watchdog->disarm(*m_idleEnd)) m_hidden->end("it was idle for too long");
  m_idleEnd.reset();
  m_hidden.reset();  // a running office is asked to terminate
}

Result<std::shared_ptr<OfficeInstance>> OfficePool::visibleOffice() {
  return OfficeInstance::connectVisible(m_settings, m_watchdog);
}

}  // namespace edorix::platform::office
