/*
 * Turns the ways a query can fail into a Failure, weighs it, and gives it in two forms: the user's
 * words from describeFailure and the stable names of failureName, which failureNamed reads back.
 * Transfer errors come through transferFailure, a page without a value through missingValue, and a
 * link back's unreadable robots.txt wraps its cause through robotsUnreadable, which keeps that
 * cause only as text.
 */
#include "fetch/failure.h"

#include "platform/http_client.h"

namespace tolvera {

Failure transferFailure(const HttpResponse &response) {
    switch (response.transfer) {
    case TransferError::Refused:
        return {FailureKind::Refused};
    case TransferError::TimedOut:
        return {FailureKind::TimedOut};
    case TransferError::HostNotFound:
        return {FailureKind::HostNotFound};
    case TransferError::BodyTooLarge:
        return {FailureKind::BodyTooLarge};
    case TransferError::ConnectionLost:
        return {FailureKind::ConnectionLost};
    case TransferError::BadAddress:
        return {FailureKind::BadAddress};
    // A refused redirect keeps its 3xx status as an HttpStatus failure, so describeFailure adds
    // the note that the redirect was not followed, as for a 301.
    case TransferError::RedirectRefused:
        return {FailureKind::HttpStatus, response.status};
    case TransferError::UnsafeRedirect:
        return {FailureKind::UnsafeRedirect};
    case TransferError::LocalShortage:
        return {FailureKind::LocalShortage};
    case TransferError::None: // a failed response always says why; if not, it failed all the same
    case TransferError::Ending:
    case TransferError::Other:
        break;
    }
    // None, Ending and Other fall through to here, as does any value the switch does not name; the
    // response's own error text is kept as the detail.
    return {FailureKind::NetworkError, 0, response.error};
}

Failure missingValue(long status) {
    // A status of 400 or more means an error page, so a 404 gives HttpStatus 404; a 200 or a 3xx
    // page with no value gives NoMatch.
    if (status >= 400)
        return {FailureKind::HttpStatus, status};
    return {FailureKind::NoMatch};
}

// The cause's status is carried over, so a robots.txt that answered 503 keeps 503 beside its
// description.
Failure robotsUnreadable(const Failure &cause) {
    // The cause is kept in words: they are what is shown and stored, and a network
    // error's own words would not survive as a kind.
    return {FailureKind::RobotsUnreadable, cause.status, describeFailure(cause)};
}

// Only None, NoMatch and RobotsUnreadable are named; every other kind, any kind added later
// included, falls to Certain.
FailureWeight weightOf(const Failure &failure) {
    switch (failure.kind) {
    case FailureKind::None:
        return FailureWeight::None;
    case FailureKind::NoMatch:
    case FailureKind::RobotsUnreadable:
        return FailureWeight::Doubtful;
    default:
        return FailureWeight::Certain;
    }
}

QString describeFailure(const Failure &failure) {
    switch (failure.kind) {
    case FailureKind::None:
        return {};
    case FailureKind::Refused:
        return QStringLiteral("无法连接服务器");
    case FailureKind::TimedOut:
        return QStringLiteral("请求超时");
    case FailureKind::HostNotFound:
        return QStringLiteral("找不到服务器（域名无法解析）");
    case FailureKind::BodyTooLarge:
        return QStringLiteral("页面过大，已放弃读取");
    case FailureKind::ConnectionLost:
        return QStringLiteral("连接中断，页面没有完整收到");
    case FailureKind::BadAddress:
        return QStringLiteral("请求地址无效");
    case FailureKind::NetworkError:
        return failure.detail.isEmpty() ? QStringLiteral("网络错误")
                                        : QStringLiteral("网络错误：") + failure.detail;
    case FailureKind::UnsafeRedirect:
        return QStringLiteral("网站跳转到本机或内网地址，已拒绝");
    case FailureKind::LocalShortage:
        return QStringLiteral("本机资源不足（打开的文件、线程或内存用尽），没能查询");
    case FailureKind::NotStarted:
        return QStringLiteral("未启动：查询已停止");
    case FailureKind::InternalError:
        return QStringLiteral("内部错误");
    case FailureKind::Undecodable:
        return QStringLiteral("无法识别页面的字符集");
    case FailureKind::HttpStatus:
        // Only 300 to 399 get the redirect note; 302 has it, 500 does not.
        if (failure.status >= 300 && failure.status < 400)
            return QStringLiteral("服务器返回 %1（跳转，未跟随）").arg(failure.status);
        return QStringLiteral("服务器返回 %1").arg(failure.status);
    case FailureKind::NoMatch:
        return QStringLiteral(
            "页面中没有找到结果：可能确实为 0 或没有，也可能查询被拦截（如验证码）");
    case FailureKind::PatternError:
        return QStringLiteral("匹配规则出错");
    case FailureKind::NotAPicture:
        return QStringLiteral("返回的不是完整的 JPEG 图片");
    case FailureKind::RobotsUnreadable:
        // An empty detail gives the sentence without its cause in brackets.
        if (failure.detail.isEmpty())
            return QStringLiteral("robots.txt 暂时无法读取，搜索引擎此时会视为全站禁止");
        return QStringLiteral("robots.txt 暂时无法读取（%1），搜索引擎此时会视为全站禁止")
            .arg(failure.detail);
    }
    return {};
}

const char *failureName(FailureKind kind) {
    switch (kind) {
    case FailureKind::None:
        return "none";
    case FailureKind::Refused:
        return "refused";
    case FailureKind::TimedOut:
        return "timed_out";
    case FailureKind::HostNotFound:
        return "host_not_found";
    case FailureKind::BodyTooLarge:
        return "body_too_large";
    case FailureKind::ConnectionLost:
        return "connection_lost";
    case FailureKind::BadAddress:
        return "bad_address";
    case FailureKind::NetworkError:
        return "network_error";
    case FailureKind::UnsafeRedirect:
        return "unsafe_redirect";
    case FailureKind::Undecodable:
        return "undecodable";
    case FailureKind::HttpStatus:
        return "http_status";
    case FailureKind::NoMatch:
        return "no_match";
    case FailureKind::PatternError:
        return "pattern_error";
    case FailureKind::NotAPicture:
        return "not_a_picture";
    case FailureKind::LocalShortage:
        return "local_shortage";
    case FailureKind::NotStarted:
        return "not_started";
    case FailureKind::InternalError:
        return "internal_error";
    case FailureKind::RobotsUnreadable:
        return "robots_unreadable";
    }
    // A value no case names is stored as internal_error, the same kind failureNamed falls back to.
    return "internal_error";
}

// The last kind failureName knows; a kind added after it needs its name above.
constexpr FailureKind kLastFailureKind = FailureKind::RobotsUnreadable;

FailureKind failureNamed(const QString &name) {
    // Tries each kind from None (0) up to kLastFailureKind in turn, so it depends on the enum's
    // values running unbroken from zero in declaration order; a lookup is a linear scan of the
    // eighteen names.
    for (int k = 0; k <= static_cast<int>(kLastFailureKind); ++k) {
        const auto kind = static_cast<FailureKind>(k);
        // The comparison is exact and case-sensitive: "Timed_Out" does not match timed_out.
        if (name == QLatin1String(failureName(kind)))
            return kind;
    }
    // Written by a later program that knows more kinds: failed all the same.
    return FailureKind::InternalError;
}

} // namespace tolvera
