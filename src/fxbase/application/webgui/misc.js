// Helpers of the control page: numbers, names and colour conversions.
var Misc = (function () {
    "use strict";

    function clamp(value, low, high) {
        return Math.min(Math.max(value, low), high);
    }

    // A number as short text: at most six decimals, no trailing zeros.
    function formatNumber(value) {
        if (!isFinite(value)) return "0";
        var text = value.toFixed(6);
        if (text.indexOf(".") >= 0) text = text.replace(/0+$/, "").replace(/\.$/, "");
        return text === "-0" ? "0" : text;
    }

    // "1,2.5,3" as numbers (missing or unreadable channels are 0).
    function parseChannels(text, count) {
        var parts = String(text === undefined || text === null ? "" : text).split(",");
        var values = [];
        var n = Math.max(count || 0, parts.length);
        for (var i = 0; i < n; ++i) {
            var v = parseFloat(parts[i]);
            values.push(isFinite(v) ? v : 0);
        }
        return values;
    }

    // Every character other than a letter or digit becomes "_".
    function sanitiseName(name) {
        return String(name || "").replace(/[^A-Za-z0-9]/g, "_");
    }

    // r, g, b in [0, 1] -> {h in [0, 360), s and v in [0, 1]}.
    function rgbToHsv(r, g, b) {
        var max = Math.max(r, g, b), min = Math.min(r, g, b);
        var d = max - min;
        var h = 0;
        if (d > 0) {
            if (max === r) h = 60 * (((g - b) / d) % 6);
            else if (max === g) h = 60 * ((b - r) / d + 2);
            else h = 60 * ((r - g) / d + 4);
        }
        if (h < 0) h += 360;
        return { h: h, s: max > 0 ? d / max : 0, v: max };
    }

    // h in degrees, s and v in [0, 1] -> {r, g, b} in [0, 1].
    function hsvToRgb(h, s, v) {
        h = ((h % 360) + 360) % 360;
        var c = v * s;
        var x = c * (1 - Math.abs(((h / 60) % 2) - 1));
        var m = v - c;
        var r = 0, g = 0, b = 0;
        if (h < 60) { r = c; g = x; }
        else if (h < 120) { r = x; g = c; }
        else if (h < 180) { g = c; b = x; }
        else if (h < 240) { g = x; b = c; }
        else if (h < 300) { r = x; b = c; }
        else { r = c; b = x; }
        return { r: r + m, g: g + m, b: b + m };
    }

    function toCssColour(r, g, b) {
        function byte(v) { return Math.round(clamp(v, 0, 1) * 255); }
        return "rgb(" + byte(r) + "," + byte(g) + "," + byte(b) + ")";
    }

    function element(tag, className, text) {
        var e = document.createElement(tag);
        if (className) e.className = className;
        if (text !== undefined) e.textContent = text;
        return e;
    }

    return {
        clamp: clamp,
        formatNumber: formatNumber,
        parseChannels: parseChannels,
        sanitiseName: sanitiseName,
        rgbToHsv: rgbToHsv,
        hsvToRgb: hsvToRgb,
        toCssColour: toCssColour,
        element: element
    };
})();
