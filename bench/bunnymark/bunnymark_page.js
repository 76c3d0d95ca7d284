// BunnyMark's page: hands the canvas to the benchmark.
window.Module = { canvas: document.getElementById('canvas') };
