import './styles/base.css';
import { render } from 'preact';
import { Chargement } from './screens/Chargement';

// First step of start-up: the loading text, until the shell has decided what to show.
const racine = document.getElementById('app');
if (racine) render(<Chargement />, racine);
