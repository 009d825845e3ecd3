import { NOM_APPLICATION } from '../core/identity';

export function Chargement() {
  return (
    <div class="mavelo-chargement" role="status">
      Chargement de {NOM_APPLICATION}...
    </div>
  );
}
