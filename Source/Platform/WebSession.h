#pragma once

#include "Common/Array.h"
#include "Common/Link.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

#include <memory>

// libcurl's handle types, declared as libcurl declares them so that users of
// the download service never see curl.h.
typedef void CURL;
typedef void CURLM;
struct curl_slist;

class WebRequest;

// The redirects recorded for one requested URL on one handle.
// A node of WebSession::mRedirects, owned by that list.
class RedirectNode
{
public:
    RedirectNode();

    String mUrl;            // the URL as first requested; compared exactly
    Array<String> mTargets; // targets in arrival order, at most kMaxTargets
    RedirectNode* mPrev;
    RedirectNode* mNext;
};

// The record that one libcurl handle carries as its private pointer: the
// header lines that every request on the handle sends and the redirects seen
// on it. Made by WebService::CreateSession (or by a download for a handle
// without one) and freed with the handle by WebService::DestroySession.
//
// Thread: used by one thread at a time, the worker of the download running
// on the handle or else the handle's owner. Nothing locks.
class WebSession
{
public:
    // Targets recorded per URL: a chain of redirects, or a loop, is followed
    // for at most this many hops over the life of the handle.
    static constexpr u32 kMaxTargets = 8;

    WebSession();
    ~WebSession();

    WebSession( const WebSession& ) = delete;
    WebSession& operator=( const WebSession& ) = delete;

    // Records target as the next redirect of url. False, with nothing
    // recorded, when url already holds kMaxTargets targets.
    bool AddRedirect( StringPtr url, StringPtr target );

    // The URL to request for url: its last recorded target, or url itself.
    // The result points into this record or into the argument; copy it before
    // the record changes.
    StringPtr ResolveUrl( StringPtr url ) const;

    Link<RedirectNode> mRedirects;
    curl_slist* mHeaders;                 // "Accept: */*", "Connection: Keep-Alive", then added lines
    u8 mHeadersSet;                       // 1 once mHeaders has been handed to the handle
    CURLM* mMulti;                        // multi mode only
    std::unique_ptr<WebRequest> mRequest; // the request attached to mMulti
};
