import './styles/theme.css';
import './styles/base.css';
import './styles/shell.css';
import './styles/acces.css';
import './styles/accueil.css';
import { render } from 'preact';
import { Application } from './screens/shell/Application';
import { marquer, MARQUE_SCRIPT } from './screens/shell/marquesDemarrage';

marquer(MARQUE_SCRIPT);

// The loading text stays on screen until the shell has decided what to show.
const racine = document.getElementById('app');
if (racine) render(<Application />, racine);
