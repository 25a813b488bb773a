// Drives the replay page in headless Chromium for the tests: serves web/replay and one stored
// replay on loopback, opens the page for it, and prints what it shows after each step.
// Usage: node replay-page-driver.js <web/replay folder> <document.json> <identifier> <screenshot.png>
// Output lines: "FRAME <index> <states as JSON>", "LOOK <index> <ramparts, marks and unfortifiable
// squares as JSON>", "THEME <body background>", "PLAYERS <names and outcomes>", "FILE <states>", "DONE".
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [webRoot, documentPath, identifier, screenshot] = process.argv.slice(2);
const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.json': 'application/json',
  '.svg': 'image/svg+xml' };

function serve() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = null;
    if (url.pathname === `/store/velmoragame/replays/${identifier}.json`) file = documentPath;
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

async function tileStates(page) {
  return page.$$eval('#board .tile', (tiles) => tiles.map((tile) => Number(tile.dataset.state)));
}

// What each square draws beside its owner, read from the drawn styles: the side its rampart stands
// on (1 top, 2 right, 3 bottom, 4 left), the just-played dot, the unfortifiable look.
async function tileLooks(page) {
  return page.$$eval('#board .tile', (tiles) => {
    const sides = ['borderTopWidth', 'borderRightWidth', 'borderBottomWidth', 'borderLeftWidth'];
    return {
      ramparts: tiles.map((tile) => {
        const style = getComputedStyle(tile);
        return sides.findIndex((side) => parseFloat(style[side]) > 0) + 1;
      }),
      marks: tiles.map((tile) => (getComputedStyle(tile, '::before').content === 'none' ? 0 : 1)),
      types: tiles.map((tile) => (tile.classList.contains('unfortifiable') ? 1 : 0)),
    };
  });
}

async function players(page) {
  const text = async (id) => (await page.textContent(id)).trim();
  return [await text('#player1-name'), await text('#player1-outcome'), await text('#player2-name'),
    await text('#player2-outcome')].join('|');
}

async function main() {
  const server = await serve();
  const port = server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-chromium-'));
  // A fresh profile each run, so nothing of an earlier run is cached.
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 420, height: 720 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => console.log(`PAGEERROR ${error.message}`));
    await page.goto(`http://127.0.0.1:${port}/?ingame=1&theme=blue-red-light#${identifier}`);
    await page.waitForSelector('body[data-loaded="true"]', { timeout: 5000 });
    console.log(`THEME ${await page.$eval('body', (b) => getComputedStyle(b).backgroundColor)}`);
    console.log(`HEADER ${await page.$eval('.page-header', (h) => getComputedStyle(h).display)}`);
    console.log(`PLAYERS ${await players(page)}`);
    const count = Number((await page.textContent('#position')).split('/')[1]);
    for (let i = 0; i < count; i++) {
      console.log(`FRAME ${i} ${JSON.stringify(await tileStates(page))}`);
      console.log(`LOOK ${i} ${JSON.stringify(await tileLooks(page))}`);
      if (i === Math.floor(count / 2)) await page.screenshot({ path: screenshot });
      if (i + 1 < count) await page.click('#next');
    }
    // The same document opened as a file on a page with no replay address.
    const local = await browser.newPage();
    await local.goto(`http://127.0.0.1:${port}/`);
    await local.setInputFiles('#file', documentPath);
    await local.waitForSelector('body[data-loaded="true"]', { timeout: 5000 });
    console.log(`FILE ${JSON.stringify(await tileStates(local))}`);
    console.log(`NAMES ${await local.textContent('#player1-name')}|${await local.textContent('#player2-name')}`);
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
