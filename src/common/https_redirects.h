// One exchange through `HttpsClient` with its redirects followed here, so that every hop's
// address is checked before it is connected to (libcurl's protocol lists cannot tell hosts
// apart): https, or plain http to a loopback IP literal when the request allows it.
//
// 301, 302 and 303 turn a POST into a GET of the new address (as browsers do); 307 and 308
// repeat it. A redirect's own body never reaches the handlers. The request's total time-out
// covers every hop.
//
// Thread-safety: as the client: one exchange per client at a time.
#pragma once

#include "common/https_client.h"

namespace kestry {

Result<HttpsResponse, HttpsError> exchange_following_redirects(HttpsClient& client,
                                                               HttpsRequest request,
                                                               const HttpsHandlers& handlers,
                                                               int max_redirects);

}  // namespace kestry
