/*
 * Builds the text of two page scripts from a shared prologue and one body each. The prologue
 * defines the host, handler name, list marker and posting helpers that both bodies use by name, so
 * it has to come first. Reports leave as a CustomEvent on the document, named after the handler,
 * whose detail is a JSON string. Errors while posting are swallowed, so a failed report does not
 * disturb the page.
 */
#include "CourtPageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// A JavaScript expression for the text: a JSON string literal, so no character of it can end it.
QString stringLiteral(const QString &text)
{
    // The text is wrapped in an array because a QJsonDocument holds an array or object at its top
    // level; "[0]" takes it out again, as in ["abc"][0].
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array + QStringLiteral("[0]");
}

// Posting: the page-side half of the script message relay.
const char *postFunction = R"JS(
  var stringify = JSON.stringify;
  var CustomEventType = window.CustomEvent;
  var dispatchEvent = EventTarget.prototype.dispatchEvent;
  function post(kind, value) {
    try {
      dispatchEvent.call(document, new CustomEventType(handlerName, {detail: stringify({kind: kind, value: value})}));
    } catch (error) {
    }
  }
  function asText(value) {
    try {
      return value === undefined || value === null ? '' : String(value);
    } catch (error) {
      return '';
    }
  }
)JS";

// The flag on `window` stops a second run from wrapping the functions again, which would post
// everything twice. The fetch wrapper reads a clone, since a response body can be read only once
// and the page still needs it. For XMLHttpRequest the URL is noted in open() as a fallback for an
// empty responseURL, and responseText throws for non-text response types, so `response` is tried
// next. One storage URL may be posted both at the request and at the response, so the receiver
// must expect repeats.
const char *observerBody = R"JS(
  if (window.__tessaruneObserverInstalled === true)
    return;
  window.__tessaruneObserverInstalled = true;

  function observeURL(value) {
    var text = asText(value);
    if (text.indexOf(storageHost) !== -1)
      post('oss', text);
    return text;
  }

  if (typeof window.fetch === 'function') {
    var originalFetch = window.fetch;
    window.fetch = function () {
      var input = arguments[0];
      var requestURL = '';
      try {
        requestURL = observeURL(typeof input === 'string' ? input : (input === undefined || input === null ? '' : input.url));
      } catch (error) {
      }
      return originalFetch.apply(this, arguments).then(function (response) {
        try {
          var url = observeURL((response && response.url) || requestURL);
          if (url.indexOf(listMarker) !== -1) {
            response.clone().text().then(function (text) {
              post('manifest', text);
            }, function () {
            });
          }
        } catch (error) {
        }
        return response;
      });
    };
  }

  function serializeXHRResponse(request) {
    try {
      if (typeof request.responseText === 'string' && request.responseText.length > 0)
        return request.responseText;
    } catch (error) {
    }
    try {
      if (typeof request.response === 'string')
        return request.response;
    } catch (error) {
    }
    try {
      if (request.response !== null && typeof request.response === 'object')
        return stringify(request.response);
    } catch (error) {
    }
    return undefined;
  }

  var requestPrototype = XMLHttpRequest.prototype;
  var originalOpen = requestPrototype.open;
  var originalSend = requestPrototype.send;
  requestPrototype.open = function () {
    try {
      this.__tessaruneURL = observeURL(arguments[1]);
    } catch (error) {
    }
    return originalOpen.apply(this, arguments);
  };
  requestPrototype.send = function () {
    var request = this;
    try {
      request.addEventListener('load', function () {
        try {
          var url = observeURL(request.responseURL || request.__tessaruneURL);
          if (url.indexOf(listMarker) === -1)
            return;
          var text = serializeXHRResponse(request);
          if (typeof text === 'string' && text.length > 0)
            post('manifest', text);
        } catch (error) {
        }
      }, {once: true});
    } catch (error) {
    }
    return originalSend.apply(this, arguments);
  };
)JS";

// Candidates are collected before the first click, because a click may change the page being
// walked. The limit of two child elements leaves out large containers whose text merely ends in
// ".pdf", though a small wrapper and the element inside it can both qualify. The returned count
// includes elements whose click threw.
const char *clickBody = R"JS(
  function emitOSS(value) {
    var text = asText(value);
    if (text.indexOf(storageHost) !== -1)
      post('oss', text);
  }
  try {
    performance.getEntriesByType('resource').forEach(function (entry) {
      emitOSS(entry.name);
    });
  } catch (error) {
  }
  document.querySelectorAll('[href], [src]').forEach(function (element) {
    emitOSS(element.href || element.src);
  });
  var candidates = [];
  var elements = document.querySelectorAll('body *');
  for (var index = 0; index < elements.length && candidates.length < 30; ++index) {
    var element = elements[index];
    var text = (element.textContent || '').trim();
    if (text.toLowerCase().endsWith('.pdf') && element.children.length <= 2)
      candidates.push(element);
  }
  candidates.forEach(function (element) {
    try {
      element.click();
    } catch (error) {
    }
  });
  return candidates.length;
)JS";

QString script(const QString &documentStorageHost, const char *body)
{
    // The three-argument arg() fills all markers in one pass, so a "%2" inside an inserted value
    // stays as it is. The bodies are appended after that, which keeps percent signs in them
    // untouched. The closing "})();" runs the function at once, and its return value is what the
    // script evaluates to.
    return QStringLiteral("(function () {\n  'use strict';\n  var storageHost = %1;\n  var handlerName = %2;\n"
                          "  var listMarker = %3;\n")
               .arg(stringLiteral(documentStorageHost), stringLiteral(CourtPageScripts::messageHandlerName()),
                    stringLiteral(CourtPageScripts::listRequestMarker()))
        + QString::fromUtf8(postFunction) + QString::fromUtf8(body) + QStringLiteral("})();\n");
}
}

QString CourtPageScripts::observerScript(const QString &documentStorageHost)
{
    return script(documentStorageHost, observerBody);
}

QString CourtPageScripts::clickScript(const QString &documentStorageHost)
{
    return script(documentStorageHost, clickBody);
}
