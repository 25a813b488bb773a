// Opens the replay page in headless Chromium once for each link fragment given and prints what the page
// says, so the tests can check that every malformed link gets the page's own message.
// Usage: node replay-page-links-driver.js <web/replay folder> <fragment>...
// Output lines: "LINK <index> <message shown>", "PAGEERROR <index> <error>", "DONE".
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [webRoot, ...fragments] = process.argv.slice(2);
const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript' };

function serve() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = null;
    if (/^\/[a-z]+\.(html|css|js)$/.test(url.pathname)) file = path.join(webRoot, url.pathname);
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

async function main() {
  const server = await serve();
  const port = server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    for (const [index, fragment] of fragments.entries()) {
      const page = await browser.newPage();
      page.on('pageerror', (error) => console.log(`PAGEERROR ${index} ${error.message.split('\n')[0]}`));
      await page.goto(`http://127.0.0.1:${port}/#${fragment}`);
      // The page has settled once its message shows, or after a while when it never does.
      await page.waitForSelector('#message:not([hidden])', { timeout: 3000 }).catch(() => {});
      const shown = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
      console.log(`LINK ${index} ${shown}`);
      await page.close();
    }
    console.log('DONE');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.log(`ERROR ${error.message.split('\n')[0]}`);
  process.exit(1);
});
