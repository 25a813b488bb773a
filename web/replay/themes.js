// The game's themes by export name (the theme file names of resources/themes without their number).
window.VELMORA_THEMES = {
  'green-orange-light': {
    player1: '#23864B', player1Unfortifiable: '#16603A', player2: '#B75F18', player2Unfortifiable: '#A3520F',
    background: '#F7F4EC', unfortifiable: '#C9C1AD', standard: '#DCD3BE', lightText: '#FFFFFF',
    text: '#2B2A27', secondaryText: '#676359', button: '#E8DFC8', cell: '#EDE8DC',
  },
  'blue-red-light': {
    player1: '#2C64C8', player1Unfortifiable: '#1C4590', player2: '#D23C3C', player2Unfortifiable: '#992626',
    background: '#F4F6FA', unfortifiable: '#BFC6D4', standard: '#CED6E5', lightText: '#FFFFFF',
    text: '#1F2633', secondaryText: '#5C6574', button: '#DBE2EF', cell: '#E8ECF3',
  },
  'purple-amber-dark': {
    player1: '#7E5EE0', player1Unfortifiable: '#B9A6F5', player2: '#A4690C', player2Unfortifiable: '#F0C46A',
    background: '#1D1A2B', unfortifiable: '#3F3A58', standard: '#2D2942', lightText: '#FFFFFF',
    text: '#F1EEF8', secondaryText: '#A8A2BE', button: '#2A2640', cell: '#26223A',
  },
  'blue-green-dark': {
    player1: '#277BB8', player1Unfortifiable: '#8CC8EE', player2: '#1A875B', player2Unfortifiable: '#7FDDB3',
    background: '#121E28', unfortifiable: '#34495A', standard: '#1E2E3B', lightText: '#FFFFFF',
    text: '#E6F0F6', secondaryText: '#93A6B4', button: '#1B2A36', cell: '#182632',
  },
};
