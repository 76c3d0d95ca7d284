// The page's side of the web BunnyMark: its query and its report.
mergeInto(LibraryManager.library, {
  bunnymark_param: function(name, fallback) {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    var n = v === null ? NaN : Number(v);
    return isNaN(n) ? fallback : n;
  },
  bunnymark_report: function(line) {
    var text = UTF8ToString(line);
    console.log(text);
    window.bunnymarkResult = text;
  },
  bunnymark_error: function(message) {
    console.error('bunnymark: ' + UTF8ToString(message));
    window.bunnymarkResult = 'error: ' + UTF8ToString(message);
  },
});
