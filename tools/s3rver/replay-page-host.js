// What the replay page's test drivers share: web/replay served on loopback, with any extra files a
// driver names by path, and headless Chromium on a fresh profile (nothing of an earlier run cached),
// both closed and the profile removed however the run ends.
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.json': 'application/json',
  '.svg': 'image/svg+xml' };

function serve(webRoot, extraFiles) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = null;
    if (Object.hasOwn(extraFiles, url.pathname)) file = extraFiles[url.pathname];
    else if (/^\/[a-z]+\.(html|css|js|svg)$/.test(url.pathname)) file = path.join(webRoot, url.pathname);
    else if (url.pathname === '/') file = path.join(webRoot, 'index.html');
    if (!file || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs `drive(browser, origin)` with the page served at `origin`; `options.extraFiles` maps URL paths
// to files, `options.viewport` sets the window (Chromium's default otherwise).
async function withReplayPage(webRoot, options, drive) {
  const server = await serve(webRoot, options.extraFiles || {});
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-chromium-'));
  try {
    const browser = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      ...(options.viewport ? { viewport: options.viewport } : {}),
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
    try {
      await drive(browser, `http://127.0.0.1:${server.address().port}`);
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Runs a driver's main, printing "ERROR <first line>" and failing when it throws.
function runDriver(main) {
  main().catch((error) => {
    console.log(`ERROR ${error.message.split('\n')[0]}`);
    process.exit(1);
  });
}

module.exports = { withReplayPage, runDriver };
