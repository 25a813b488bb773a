// The replay page: reads a replay document (from the store, by the identifier after "#", or from a
// file the visitor opens), shows the board after each play, and plays them one after another.
// The document comes from outside: every value is checked before use and only ever set as text.
'use strict';

(function () {
  const STEP_SECONDS = 0.8;
  const IDENTIFIER = /^[0-9]{17}r?$/;
  const OUTCOMES = { won: 'Won', lost: 'Lost', quit: 'Quit', time_expired: 'Time expired' };
  const MAX_FILE_BYTES = 16 * 1024 * 1024;

  const elements = {
    board: document.getElementById('board'),
    back: document.getElementById('back'),
    play: document.getElementById('play'),
    next: document.getElementById('next'),
    position: document.getElementById('position'),
    message: document.getElementById('message'),
    file: document.getElementById('file'),
  };

  let replay = null;
  let index = 0;
  let timer = null;

  // The text after "#", or null when its percent-escapes are broken (a link cut short or mistyped).
  function identifierOfLink(hash) {
    try {
      return decodeURIComponent(hash.slice(1));
    } catch (error) {
      return null;
    }
  }

  function showMessage(text) {
    elements.message.textContent = text;
    elements.message.hidden = !text;
  }

  function applyTheme(name) {
    const theme = (window.VELMORA_THEMES || {})[name];
    if (!theme) return;
    const variables = {
      player1: theme.player1, 'player1-unfortifiable': theme.player1Unfortifiable,
      player2: theme.player2, 'player2-unfortifiable': theme.player2Unfortifiable,
      background: theme.background, unfortifiable: theme.unfortifiable, standard: theme.standard,
      'light-text': theme.lightText, text: theme.text, 'secondary-text': theme.secondaryText,
      button: theme.button, cell: theme.cell,
    };
    for (const [key, value] of Object.entries(variables)) {
      document.documentElement.style.setProperty('--' + key, value);
    }
  }

  function numbers(list, count, max) {
    if (!Array.isArray(list) || list.length !== count) return null;
    for (const value of list) {
      if (!Number.isInteger(value) || value < 0 || value > max) return null;
    }
    return list;
  }

  // The boards of a document, or null when it is not a replay document.
  function readReplay(data) {
    if (!data || typeof data !== 'object') return null;
    const board = data.gameboard;
    const side = board && board.tile_count_by_side;
    if (!Number.isInteger(side) || side < 1 || side > 5) return null;
    const count = side * side;
    const types = numbers(board.tile_types, count, 1);
    const states = data.gameboard_states;
    if (!types || !Array.isArray(states) || states.length === 0) return null;
    const frames = [];
    for (const state of states) {
      if (!state || typeof state !== 'object') return null;
      const tiles = numbers(state.states, count, 4);
      const ramparts = numbers(state.substates, count, 4);
      const marks = numbers(state.just_played, count, 1);
      if (!tiles || !ramparts || !marks) return null;
      frames.push({ tiles, ramparts, marks });
    }
    const name = (player, fallback) =>
      player && typeof player.username === 'string' && player.username ? player.username : fallback;
    const outcome = (key) => {
      const value = data.game_outcome && data.game_outcome[key];
      return Object.prototype.hasOwnProperty.call(OUTCOMES, value) ? OUTCOMES[value] : '';
    };
    return {
      side, types, frames,
      player1: name(data.player1, 'Player 1'),
      player2: name(data.player2, 'Player 2'),
      outcome1: outcome('player1'),
      outcome2: outcome('player2'),
      theme: typeof data.theme === 'string' ? data.theme : '',
    };
  }

  function buildBoard() {
    elements.board.replaceChildren();
    elements.board.style.gridTemplateColumns = `repeat(${replay.side}, 1fr)`;
    for (let i = 0; i < replay.side * replay.side; i++) {
      const tile = document.createElement('div');
      tile.setAttribute('role', 'gridcell');
      elements.board.appendChild(tile);
    }
  }

  function showFrame(newIndex) {
    if (!replay) return;
    index = Math.max(0, Math.min(newIndex, replay.frames.length - 1));
    const frame = replay.frames[index];
    elements.board.childNodes.forEach((tile, i) => {
      tile.className = 'tile state-' + frame.tiles[i] +
        (replay.types[i] === 1 ? ' unfortifiable' : '') +
        (frame.ramparts[i] ? ' rampart-' + frame.ramparts[i] : '') +
        (frame.marks[i] ? ' just-played' : '');
      tile.dataset.state = String(frame.tiles[i]);
      tile.dataset.rampart = String(frame.ramparts[i]);
    });
    elements.position.textContent = `${index + 1} / ${replay.frames.length}`;
    elements.back.disabled = index === 0;
    elements.next.disabled = index === replay.frames.length - 1;
    elements.play.disabled = replay.frames.length < 2;
  }

  function pause() {
    if (timer) clearInterval(timer);
    timer = null;
    elements.play.textContent = 'Play';
  }

  function play() {
    if (!replay) return;
    if (index === replay.frames.length - 1) showFrame(0);
    elements.play.textContent = 'Pause';
    timer = setInterval(() => {
      showFrame(index + 1);
      if (index === replay.frames.length - 1) pause();
    }, STEP_SECONDS * 1000);
  }

  function show(data, themeFromLink) {
    pause();
    const read = readReplay(data);
    if (!read) {
      replay = null;
      elements.board.replaceChildren();
      elements.position.textContent = '';
      showMessage('This is not a Velmora replay.');
      return;
    }
    replay = read;
    showMessage('');
    if (!themeFromLink) applyTheme(replay.theme);
    document.getElementById('player1-name').textContent = replay.player1;
    document.getElementById('player2-name').textContent = replay.player2;
    document.getElementById('player1-outcome').textContent = replay.outcome1;
    document.getElementById('player2-outcome').textContent = replay.outcome2;
    buildBoard();
    showFrame(0);
    document.body.dataset.loaded = 'true';
  }

  async function loadFromStore(identifier, themeFromLink) {
    const base = (window.VELMORA_REPLAY_CONFIG || {}).storeBase || '';
    showMessage('Loading…');
    try {
      const response = await fetch(base + 'replays/' + identifier + '.json', { cache: 'no-cache' });
      if (!response.ok) {
        showMessage(response.status === 404 ? 'This replay does not exist.' : 'The replay could not be loaded.');
        return;
      }
      show(await response.json(), themeFromLink);
    } catch (error) {
      showMessage('The replay could not be loaded.');
    }
  }

  function openFile(file) {
    if (!file) return;
    if (file.size > MAX_FILE_BYTES) {
      showMessage('This is not a Velmora replay.');
      return;
    }
    const reader = new FileReader();
    reader.onload = () => {
      let parsed = null;
      try {
        parsed = JSON.parse(reader.result);
      } catch (error) {
        parsed = null;
      }
      show(parsed, false);
    };
    reader.readAsText(file);
  }

  elements.back.addEventListener('click', () => { pause(); showFrame(index - 1); });
  elements.next.addEventListener('click', () => { pause(); showFrame(index + 1); });
  elements.play.addEventListener('click', () => (timer ? pause() : play()));
  elements.file.addEventListener('change', () => openFile(elements.file.files[0]));

  const query = new URLSearchParams(window.location.search);
  if (query.get('ingame') === '1') document.body.classList.add('ingame');
  const theme = query.get('theme');
  if (theme) applyTheme(theme);
  const identifier = identifierOfLink(window.location.hash);
  if (identifier !== null && IDENTIFIER.test(identifier)) {
    loadFromStore(identifier, Boolean(theme));
  } else {
    elements.back.disabled = elements.next.disabled = elements.play.disabled = true;
    showMessage(identifier === '' ? 'Open a replay file to watch it.' : 'This replay does not exist.');
  }
  window.addEventListener('hashchange', () => window.location.reload());
})();
